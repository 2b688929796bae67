#!/usr/bin/env python3
"""The far end of a pty pair for the tty: line test. It reads lines ended
by CR from its pty and answers each:

  speed?    "near speed N MODES": N is the speed of the other pty of the
            pair (the one the program opened) as stty reads it, MODES
            "raw 8N1" when that pty is raw, eight bits, no parity, one stop
            bit, local, else the stty flags that are wrong
  send      "far runs sx", then sends DATA with lrzsz's sx (XMODEM CRC)
  receive   "far runs rx", then receives DIR/got.bin with lrzsz's rx
  bye       "far end done", and exits
  anything  "far got: LINE"

usage: tty_far_end.py FAR_PTY NEAR_PTY DATA DIR
It prints "ready" once it reads its pty; everything it reads and does goes
to standard error.
"""
import os
import subprocess
import sys
import termios
import tty

# stty -a flags the program's pty must show, and ones it must not.
WANTED = ("cs8", "-parenb", "-cstopb", "clocal", "cread", "-icanon", "-echo",
          "-isig", "-opost", "-icrnl", "-ixon", "-crtscts")


def log(*what):
    print(*what, file=sys.stderr, flush=True)


def near_mode(near):
    text = subprocess.run(["stty", "-F", near, "-a"], capture_output=True, text=True,
                          check=True).stdout
    words = text.replace(";", " ").split()
    speed = words[words.index("speed") + 1]
    wrong = [flag for flag in WANTED if flag not in words]
    return "near speed %s %s" % (speed, "raw 8N1" if not wrong else "wrong: " + " ".join(wrong))


def main():
    far, near, data, directory = sys.argv[1:5]
    fd = os.open(far, os.O_RDWR | os.O_NOCTTY)
    # Raw at once: the default way of setting it would drop what has come.
    tty.setraw(fd, termios.TCSANOW)
    saved = termios.tcgetattr(fd)
    print("ready", flush=True)

    def say(text):
        log("says:", text)
        os.write(fd, text.encode() + b"\r\n")

    def run(command):
        log("runs:", command)
        result = subprocess.run(command, stdin=fd, stdout=fd, cwd=directory)
        log("exit", result.returncode)
        termios.tcsetattr(fd, termios.TCSANOW, saved)  # lrzsz leaves its own modes

    line = b""
    while True:
        byte = os.read(fd, 1)
        if not byte:
            return 1
        if byte != b"\r":
            line += byte
            continue
        # What is left of a transfer (a last ACK, padding) comes before the
        # next line: only the printable tail counts.
        text = line.decode("latin-1")
        text = text[max((i + 1 for i, c in enumerate(text) if not " " <= c <= "~"), default=0):]
        line = b""
        log("read:", repr(text))
        if text == "speed?":
            say(near_mode(near))
        elif text == "send":
            say("far runs sx")
            run(["sx", data])
        elif text == "receive":
            say("far runs rx")
            run(["rx", "-c", "got.bin"])
        elif text == "bye":
            say("far end done")
            return 0
        else:
            say("far got: " + text)


if __name__ == "__main__":
    sys.exit(main())
