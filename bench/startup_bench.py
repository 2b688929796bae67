#!/usr/bin/env python3
"""Start-up time to the banner and peak resident memory of each build.

  startup_bench.py [--runs N] [--line SPEC] BUILD...

Each BUILD runs interactive on an 80x25 pty of its own (TERM=xterm-256color,
COM1 on SPEC, default `loop`), as a user would start it. The time runs from
just before the fork to the moment the banner's "Type ESCape for Menu"
shows in what the program wrote to the terminal, read from the pty's master
side; then the host key (F12) switches the machine off. The peak resident
memory is the child's VmHWM in /proc/PID/status, read until it ends (not
wait4's ru_maxrss, which counts the pages of this script's forked copy
before the exec). The median of N runs (default 5) is given, with the
slowest; --table gives one row of a Markdown table per build."""
import argparse
import fcntl
import os
import pty
import select
import statistics
import struct
import termios
import time

from measure_run import peak_kib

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
    peak = 0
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
        peak = max(peak, peak_kib(pid) or 0)
        seen = (seen + chunk)[-4096:]
        # Curses may move the cursor inside a run of text; the banner's
        # words come out as written here.
        if BANNER in seen.replace(b'\x1b[1C', b' '):
            shown_s = time.monotonic() - start
    os.write(master, F12)
    end = time.monotonic() + 10
    while time.monotonic() < end:
        peak = max(peak, peak_kib(pid) or 0)
        ready, _, _ = select.select([master], [], [], 0.02)
        if ready:
            try:
                if not os.read(master, 65536):
                    break
            except OSError:
                break
        done, _ = os.waitpid(pid, os.WNOHANG)
        if done:
            return shown_s, peak
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    return shown_s, peak


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--line', default='loop')
    parser.add_argument('--table', action='store_true')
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
            if args.table:
                print('| %s | %.1f ms | %.1f ms | %.1f MiB |'
                      % (os.path.basename(build), 1000 * statistics.median(times), 1000 * max(times),
                         max(peaks) / 1024))
                continue
            print('%-16s banner after %5.1f ms (slowest %5.1f ms), peak resident %5.1f MiB'
                  % (os.path.basename(build), 1000 * statistics.median(times), 1000 * max(times),
                     max(peaks) / 1024))


main()
