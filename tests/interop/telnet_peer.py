#!/usr/bin/env python3
"""Telnet peers for the telnet tests, each listening on a loopback port that
it prints on its first line of output, for one connection:

  telnet_peer.py nop-flood        sends IAC NOP for ever
  telnet_peer.py endless-sb       opens a subnegotiation that never ends
  telnet_peer.py inetd PROGRAM... runs PROGRAM with the connection as its
                                  standard input and output, as inetd would
  telnet_peer.py board LOG        a small bulletin board: offers to echo and
                                  to suppress go-ahead, asks for the
                                  terminal type and window size, greets,
                                  echoes what is typed once the caller
                                  agrees, answers each line typed with
                                  "you typed: LINE", and hangs up on "bye";
                                  LOG gets the options answered, the
                                  terminal type and window size told, the
                                  lines and "hung up" when the caller goes
"""
import os
import socket
import sys

IAC, NOP, SB, SE, TERMINAL_TYPE = 255, 241, 250, 240, 24
WILL, WONT, DO, DONT, ECHO, WINDOW_SIZE = 251, 252, 253, 254, 1, 31
SUPPRESS_GO_AHEAD, TYPE_IS, TYPE_SEND = 3, 0, 1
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


def telnet_bytes(connection, on_option, on_subnegotiation):
    """The caller's data bytes; its option answers and subnegotiations go
    to on_option(verb, option) and on_subnegotiation(data) on the way."""
    state, sb = "data", b""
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
                    state, sb = "sb", b""
                else:
                    state = "data"
            elif state == "sb":
                if byte == IAC:
                    state = "sb-iac"
                else:
                    sb += bytes([byte])
            elif state == "sb-iac":
                if byte == SE:
                    state = "data"
                    on_subnegotiation(sb)
                else:
                    state = "sb"
                    sb += bytes([byte])
            else:
                on_option(state, byte)
                state = "data"


def board(connection, log_path):
    log = open(log_path, "w")

    def note(text):
        log.write(text + "\n")
        log.flush()

    echoing = False

    def on_option(verb, option):
        nonlocal echoing
        note("option %s %d" % (VERBS[verb], option))
        if verb == DO and option == ECHO:
            echoing = True
        elif verb == DONT and option == ECHO:
            echoing = False
        elif verb == WILL and option == TERMINAL_TYPE:
            connection.sendall(bytes([IAC, SB, TERMINAL_TYPE, TYPE_SEND, IAC, SE]))
        elif verb == WILL and option not in (TERMINAL_TYPE, WINDOW_SIZE):
            connection.sendall(bytes([IAC, DONT, option]))
        elif verb == DO and option not in (ECHO, SUPPRESS_GO_AHEAD):
            connection.sendall(bytes([IAC, WONT, option]))

    def on_subnegotiation(data):
        if data[:2] == bytes([TERMINAL_TYPE, TYPE_IS]):
            note("terminal %s" % data[2:].decode("latin-1"))
        elif data[:1] == bytes([WINDOW_SIZE]) and len(data) == 5:
            note("window %d %d" % (data[1] * 256 + data[2], data[3] * 256 + data[4]))

    connection.sendall(bytes([IAC, WILL, ECHO, IAC, WILL, SUPPRESS_GO_AHEAD,
                              IAC, DO, TERMINAL_TYPE, IAC, DO, WINDOW_SIZE]))
    connection.sendall(b"Welcome to the test board\r\n")
    line, after_cr = b"", False
    for byte in telnet_bytes(connection, on_option, on_subnegotiation):
        if after_cr and byte in (0, 10):  # CR NUL or CR LF: the CR was the end
            after_cr = False
            continue
        after_cr = byte == 13
        if echoing:
            connection.sendall({13: b"\r\n", IAC: bytes([IAC, IAC])}.get(byte, bytes([byte])))
        if byte != 13:
            line += bytes([byte])
            continue
        text = line.decode("latin-1")
        line = b""
        note("line %s" % text)
        if text == "bye":
            connection.sendall(b"goodbye\r\n")
            connection.close()
            note("hung up on the caller")
            return
        connection.sendall(("you typed: %s\r\n" % text).encode("latin-1"))
    note("hung up")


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
