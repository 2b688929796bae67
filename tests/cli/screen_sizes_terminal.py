#!/usr/bin/env python3
"""A build in terminals (pseudo-terminals, TERM=xterm) of three sizes: in
one of COLUMNS x ROWS it must take the terminal over and show its banner;
in one of a row fewer and one of a column fewer it must refuse before
touching the terminal, saying the size it needs. Exits 1 on a failure.

usage: screen_sizes_terminal.py EXECUTABLE COLUMNS ROWS
"""
import fcntl
import os
import select
import signal
import struct
import subprocess
import sys
import termios
import time

PATIENCE = 20.0
TAKE_OVER = b"\x1b[?1049h"  # xterm's alternate screen


def run(executable, columns, rows, until):
    """Runs the build in a terminal of `columns` x `rows` until its output
    holds `until` or it exits; returns (output, process)."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
    env = dict(os.environ, TERM="xterm")
    process = subprocess.Popen([executable, "--com1=loop"], stdin=slave, stdout=slave,
                               stderr=slave, env=env, start_new_session=True)
    os.close(slave)
    output = b""
    deadline = time.monotonic() + PATIENCE
    while until not in output and time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.1)
        if ready:
            try:
                block = os.read(master, 4096)
            except OSError:  # the program has gone and the pty with it
                block = b""
            if not block:
                break
            output += block
    return master, output, process


def finish(master, process):
    """Ends the run (a termination signal quits the program); its exit code."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
    try:
        code = process.wait(PATIENCE)
    except subprocess.TimeoutExpired:
        process.kill()
        code = process.wait()
    os.close(master)
    return code


def main():
    executable, columns, rows = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    failed = False

    master, output, process = run(executable, columns, rows, b"ESCape")
    finish(master, process)
    if TAKE_OVER not in output or b"ESCape" not in output:
        print("FAIL: %dx%d: no banner: %r" % (columns, rows, output[-400:]), file=sys.stderr)
        failed = True

    needed = b"%dx%d is needed" % (columns, rows)
    for small_columns, small_rows in ((columns, rows - 1), (columns - 1, rows)):
        master, output, process = run(executable, small_columns, small_rows, needed)
        code = finish(master, process)
        said = b"the terminal is %dx%d; " % (small_columns, small_rows) + needed
        if said not in output or code != 1 or TAKE_OVER in output:
            print("FAIL: %dx%d: exit %d, wanted %r: %r" % (small_columns, small_rows, code, said,
                                                          output[-400:]), file=sys.stderr)
            failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
