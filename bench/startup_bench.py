#!/usr/bin/env python3
"""Start-up time to the banner and peak resident memory of each build.

  startup_bench.py [--runs N] [--line SPEC] BUILD...

Each BUILD runs interactive on an 80x25 pty of its own (TERM=xterm-256color,
COM1 on SPEC, default `loop`), as a user would start it. The time runs from
just before the fork to the moment the banner's "Type ESCape for Menu"
shows in what the program wrote to the terminal, read from the pty's master
side; then the host key (F12) switches the machine off, and the peak
resident memory is the child's ru_maxrss from wait4(). The median of N
runs (default 5) is given, with the slowest."""
import argparse
import fcntl
import os
import pty
import select
import statistics
import struct
import termios
import time

BANNER = b'Type ESCape for Menu'
F12 = b'\x1b[24~'


def one_run(build, line):
    start = time.monotonic()
    pid, master = pty.fork()
    if pid == 0:
        os.environ['TERM'] = 'xterm-256color'
        os.execv(build, [build, '--com1=' + line])
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack('HHHH', 25, 80, 0, 0))
    seen = b''
    shown_s = None
    deadline = start + 20
    while shown_s is None and time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.5)
        if not ready:
            continue
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        seen = (seen + chunk)[-4096:]
        # Curses may move the cursor inside a run of text; the banner's
        # words come out as written here.
        if BANNER in seen.replace(b'\x1b[1C', b' '):
            shown_s = time.monotonic() - start
    os.write(master, F12)
    end = time.monotonic() + 10
    while time.monotonic() < end:
        ready, _, _ = select.select([master], [], [], 0.2)
        if ready:
            try:
                if not os.read(master, 65536):
                    break
            except OSError:
                break
        done, status, usage = os.wait4(pid, os.WNOHANG)
        if done:
            return shown_s, usage.ru_maxrss
    os.kill(pid, 9)
    _, _, usage = os.wait4(pid, 0)
    return shown_s, usage.ru_maxrss


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--line', default='loop')
    parser.add_argument('builds', nargs='+')
    args = parser.parse_args()
    for build in args.builds:
        times, peaks = [], []
        for _ in range(args.runs):
            shown_s, peak_kib = one_run(os.path.realpath(build), args.line)
            if shown_s is None:
                print('%-16s the banner did not show' % os.path.basename(build))
                break
            times.append(shown_s)
            peaks.append(peak_kib)
        else:
            print('%-16s banner after %5.1f ms (slowest %5.1f ms), peak resident %5.1f MiB'
                  % (os.path.basename(build), 1000 * statistics.median(times), 1000 * max(times),
                     max(peaks) / 1024))


main()
