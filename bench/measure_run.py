#!/usr/bin/env python3
"""Runs a command and measures it from outside: the processor time of that
one process (utime + stime from /proc/PID/stat, children not included) and,
with --watch, the growth of a file it writes.

  measure_run.py [--watch FILE] [--until-size N] [--cwd DIR] -- COMMAND...

Prints one line of name=value figures:
  wall_s     the run, start to exit
  cpu_s      the process's processor time over the run
  growth_s   from the first time FILE was seen non-empty to the time it was
             first seen at N bytes (or its last growth without --until-size)
  growth_bytes  how many bytes it grew over growth_s
  growth_cpu_s  the process's processor time over growth_s
  peak_kib   the process's peak resident memory (VmHWM in /proc/PID/status,
             the last seen before it ended)
Sampling is every 5 ms, so each figure is good to about 10 ms.
"""
import argparse
import os
import subprocess
import sys
import time


def cpu_seconds(pid):
    try:
        with open(f'/proc/{pid}/stat') as f:
            text = f.read()
    except OSError:
        return None
    fields = text[text.rindex(')') + 2:].split()
    # utime and stime are fields 14 and 15; fields[0] here is field 3.
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')


def peak_kib(pid):
    """The process's peak resident memory in KiB so far (VmHWM), or None
    once it has gone. (wait4's ru_maxrss would count the pages of this
    script's forked copy before the exec.)"""
    try:
        with open(f'/proc/{pid}/status') as f:
            for line in f:
                if line.startswith('VmHWM:'):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def file_size(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--watch')
    parser.add_argument('--until-size', type=int)
    parser.add_argument('--cwd')
    parser.add_argument('command', nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ['--'] else args.command

    start = time.monotonic()
    process = subprocess.Popen(command, cwd=args.cwd, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    cpu = 0.0
    peak = 0
    first = None  # (time, size, cpu) when the file was first seen non-empty
    last = None   # the same at its last growth (or when it reached the size)
    while process.poll() is None:
        now_cpu = cpu_seconds(process.pid)
        if now_cpu is not None:
            cpu = now_cpu
        peak = max(peak, peak_kib(process.pid) or 0)
        if args.watch:
            size = file_size(args.watch)
            now = time.monotonic()
            if size > 0 and first is None:
                first = (now, size, cpu)
            done = args.until_size is not None and last is not None and last[1] >= args.until_size
            if size > 0 and not done and (last is None or size > last[1]):
                last = (now, size, cpu)
        time.sleep(0.005)
    wall = time.monotonic() - start
    figures = {'exit': process.returncode, 'wall_s': f'{wall:.2f}', 'cpu_s': f'{cpu:.2f}', 'peak_kib': peak}
    if first and last:
        figures['growth_s'] = f'{last[0] - first[0]:.2f}'
        figures['growth_bytes'] = last[1] - first[1]
        figures['growth_cpu_s'] = f'{last[2] - first[2]:.2f}'
    print(' '.join(f'{k}={v}' for k, v in figures.items()))


if __name__ == '__main__':
    sys.exit(main())
