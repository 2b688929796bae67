#!/usr/bin/env python3
"""sx to rx over pipes paced at RATE bit/s (10 bits a byte, each way), and
the elapsed time of the transfer against the line's physical limit."""
import os, subprocess, sys, tempfile, threading, time

rate, path, size = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
work = tempfile.mkdtemp()
sx = subprocess.Popen(['sx', '-k', path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                      stderr=subprocess.DEVNULL, bufsize=0)
rx = subprocess.Popen(['rx', '-c', 'out.bin'], cwd=work, stdin=subprocess.PIPE,
                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)
start = [None]

def pace(src, dst, mark):
    due = time.time()
    while True:
        d = src.read(1)
        if not d:
            break
        due = max(due, time.time()) + 10.0 / rate
        time.sleep(max(0.0, due - time.time()))
        if mark and start[0] is None and d == b'\x01':
            start[0] = time.time()
        try:
            dst.write(d)
        except BrokenPipeError:
            break

a = threading.Thread(target=pace, args=(sx.stdout, rx.stdin, True), daemon=True)
b = threading.Thread(target=pace, args=(rx.stdout, sx.stdin, False), daemon=True)
a.start(); b.start()
sx.wait()
end = time.time()
rx.wait(timeout=30)
limit = size * 10 / rate
t = end - (start[0] or end)
ok = open(os.path.join(work, 'out.bin'), 'rb').read()[:size] == open(path, 'rb').read()
print('lrzsz sx -> rx over a paced pipe  at %5d bit/s: %6.1f s, %.2f x the line limit%s'
      % (rate, t, t / limit, '' if ok else ' (DATA DIFFERS)'))
