#!/usr/bin/env python3
"""Telnet peers for the telnet tests, each listening on a loopback port that
it prints on its first line of output, for one connection:

  telnet_peer.py nop-flood        sends IAC NOP for ever
  telnet_peer.py endless-sb       opens a subnegotiation that never ends
  telnet_peer.py inetd PROGRAM... runs PROGRAM with the connection as its
                                  standard input and output, as inetd would
  telnet_peer.py board LOG        a small bulletin board: offers to echo and
                                  asks for the terminal type and window
                                  size, greets, answers each line typed with
                                  "you typed: LINE", and hangs up on "bye";
                                  LOG gets the options answered, each window
                                  size told ("window size COLUMNS ROWS"),
                                  the lines and "hung up" when the caller
                                  goes
"""
import os
import socket
import sys

IAC, NOP, SB, SE, TERMINAL_TYPE = 255, 241, 250, 240, 24
WILL, WONT, DO, DONT, ECHO, WINDOW_SIZE = 251, 252, 253, 254, 1, 31
VERBS = {WILL: "WILL", WONT: "WONT", DO: "DO", DONT: "DONT"}


def listen():
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    print(server.getsockname()[1], flush=True)
    connection, _ = server.accept()
    server.close()
    return connection


def flood(connection, opening, filler):
    """Sends `opening`, then `filler` until the far end goes away."""
    block = filler * (65536 // len(filler))
    try:
        connection.sendall(opening)
        while True:
            connection.sendall(block)
    except OSError:
        pass


def telnet_bytes(connection, log):
    """The caller's data bytes, its option answers and window sizes logged
    on the way."""
    state, sub = "data", b""
    while True:
        block = connection.recv(4096)
        if not block:
            return
        for byte in block:
            if state == "data":
                if byte == IAC:
                    state = "iac"
                else:
                    yield byte
            elif state == "iac":
                if byte == IAC:
                    state = "data"
                    yield IAC
                elif byte in VERBS:
                    state = byte
                elif byte == SB:
                    state, sub = "sb", b""
                else:
                    state = "data"
            elif state == "sb":
                if byte == IAC:
                    state = "sb-iac"
                else:
                    sub += bytes([byte])
            elif state == "sb-iac":
                if byte == IAC:  # a doubled IAC is a data byte of the subnegotiation
                    sub += bytes([IAC])
                    state = "sb"
                else:
                    state = "data"
                    if byte == SE and len(sub) == 5 and sub[0] == WINDOW_SIZE:
                        size = (sub[1] << 8 | sub[2], sub[3] << 8 | sub[4])
                        log.write("window size %d %d\n" % size)
                        log.flush()
            else:
                log.write("option %s %d\n" % (VERBS[state], byte))
                log.flush()
                state = "data"


def board(connection, log_path):
    log = open(log_path, "w")
    connection.sendall(bytes([IAC, WILL, ECHO, IAC, DO, TERMINAL_TYPE, IAC, DO, WINDOW_SIZE]))
    connection.sendall(b"Welcome to the test board\r\n")
    line, after_cr = b"", False
    for byte in telnet_bytes(connection, log):
        if after_cr and byte in (0, 10):  # CR NUL or CR LF: the CR was the end
            after_cr = False
            continue
        after_cr = byte == 13
        if byte != 13:
            line += bytes([byte])
            continue
        text = line.decode("latin-1")
        line = b""
        log.write("line %s\n" % text)
        log.flush()
        if text == "bye":
            connection.sendall(b"goodbye\r\n")
            connection.close()
            log.write("hung up on the caller\n")
            return
        connection.sendall(("you typed: %s\r\n" % text).encode("latin-1"))
    log.write("hung up\n")


def main():
    kind = sys.argv[1]
    connection = listen()
    if kind == "nop-flood":
        flood(connection, b"", bytes([IAC, NOP]))
    elif kind == "endless-sb":
        flood(connection, bytes([IAC, SB, TERMINAL_TYPE]), b"x")
    elif kind == "inetd":
        for fd in (0, 1):
            os.dup2(connection.fileno(), fd)
        os.execvp(sys.argv[2], sys.argv[2:])
    elif kind == "board":
        board(connection, sys.argv[2])
    else:
        sys.exit("unknown peer " + kind)


if __name__ == "__main__":
    main()
