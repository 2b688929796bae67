#!/usr/bin/env python3
"""Watches FILE grow to SIZE bytes and reports the wall time from its first
growth (or from the moment the file START appears, when given) to the end,
with the processor time PID used meanwhile (utime + stime):
    file_growth.py PID FILE SIZE [START]
Prints: seconds bytes_counted cpu_seconds"""
import os, sys, time

from measure_run import cpu_seconds

pid, path, size = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
start_file = sys.argv[4] if len(sys.argv) > 4 else None


def cpu():
    seconds = cpu_seconds(pid)
    if seconds is None:
        sys.exit('process %d has ended' % pid)
    return seconds


def current():
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


deadline = time.time() + 3600
while (os.path.exists(start_file) if start_file else current() > 0) is False:
    if time.time() > deadline:
        sys.exit('never started')
    time.sleep(0.002)
t0, cpu0, size0 = time.time(), cpu(), (0 if start_file else current())
while current() < size:
    if time.time() > deadline:
        sys.exit('never reached %d bytes' % size)
    time.sleep(0.002)
print('%.3f %d %.3f' % (time.time() - t0, size - size0, cpu() - cpu0))
