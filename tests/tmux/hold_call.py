#!/usr/bin/env python3
"""A party to a call that is no modem, for the modem session. It holds the
call until the file GO exists, then hangs up; the file GO.held says the
call is up.

  hold_call.py dial PORT GO      calls 127.0.0.1:PORT (trying until it listens)
  hold_call.py answer GO         listens on a loopback port, printed on its
                                 first line of output, for one call
"""
import os
import socket
import sys
import time


def dial(port):
    for _ in range(200):
        try:
            return socket.create_connection(("127.0.0.1", port))
        except OSError:
            time.sleep(0.05)
    sys.exit("no one listens on port %d" % port)


def answer():
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    print(server.getsockname()[1], flush=True)
    call, _ = server.accept()
    server.close()
    return call


def main():
    if sys.argv[1] == "dial":
        call, go = dial(int(sys.argv[2])), sys.argv[3]
    else:
        call, go = answer(), sys.argv[2]
    open(go + ".held", "w").close()
    while not os.path.exists(go):
        time.sleep(0.05)
    call.close()


if __name__ == "__main__":
    main()
