#!/usr/bin/env python3
"""Telnet peers for the telnet tests, each listening on a loopback port that
it prints on its first line of output, for one connection:

  telnet_peer.py nop-flood        sends IAC NOP for ever
  telnet_peer.py endless-sb       opens a subnegotiation that never ends
  telnet_peer.py inetd PROGRAM... runs PROGRAM with the connection as its
                                  standard input and output, as inetd would
"""
import os
import socket
import sys

IAC, NOP, SB, TERMINAL_TYPE = 255, 241, 250, 24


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
    else:
        sys.exit("unknown peer " + kind)


if __name__ == "__main__":
    main()
