#!/usr/bin/env python3
"""A line between two ends, watched from the middle.

  line_relay.py --log FILE [--pace RATE] CMD_A [--- CMD_B]

Runs CMD_A on a raw pty. With CMD_B (also on a raw pty) the two are joined;
without it CMD_A is joined to this script's own stdin and stdout (a
program's exec line). With --pace each direction carries at most RATE/10
bytes a second, as a wire does. At the end FILE gets one line: the time of
the first SOH, of the last byte, and the bytes carried each way."""
import fcntl, os, pty, select, signal, subprocess, sys, termios, time, tty

args = sys.argv[1:]
log = args[args.index('--log') + 1]; del args[args.index('--log'):args.index('--log') + 2]
rate = 0
if '--pace' in args:
    rate = int(args[args.index('--pace') + 1]); del args[args.index('--pace'):args.index('--pace') + 2]
cmds = [args] if '---' not in args else [args[:args.index('---')], args[args.index('---') + 1:]]


def spawn(cmd):
    master, slave = pty.openpty()
    tty.setraw(slave)
    def controlling_tty():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)
    p = subprocess.Popen(cmd, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL,
                         preexec_fn=controlling_tty, close_fds=True)
    os.close(slave)
    return p, master


def write_log(*signalled):
    with open(log, 'w') as f:
        f.write('%.6f %.6f %d %d\n' % (first_soh or 0, last_byte or 0, counts[a_in], counts[b_in]))
    if signalled:
        os._exit(0)


procs, ends = [], []
for c in cmds:
    p, fd = spawn(c)
    procs.append(p); ends.append((fd, fd))
if len(cmds) == 1:
    if os.isatty(0):
        tty.setraw(0)
    ends.insert(0, (0, 1))
(a_in, a_out), (b_in, b_out) = ends
# Each direction: bytes waiting, and the time the wire is free again.
queues = {a_in: [bytearray(), 0.0, b_out], b_in: [bytearray(), 0.0, a_out]}
counts = {a_in: 0, b_in: 0}
# A program that hangs up its exec line ends the relay too.
signal.signal(signal.SIGHUP, write_log)
signal.signal(signal.SIGTERM, write_log)
first_soh = None
last_byte = None
open_ins = {a_in, b_in}

while open_ins and any(p.poll() is None for p in procs):
    now = time.time()
    timeout = 0.2
    for fd, (q, free_at, _) in queues.items():
        if q:
            timeout = min(timeout, max(0.0, free_at - now) if rate else 0.0)
    r, _, _ = select.select(list(open_ins), [], [], timeout)
    for fd in r:
        try:
            data = os.read(fd, 4096)
        except OSError:
            data = b''
        if not data:
            open_ins.discard(fd)
            continue
        queues[fd][0] += data
    now = time.time()
    for fd, entry in queues.items():
        q, free_at, out = entry
        if not q:
            continue
        if rate == 0:
            n = len(q)
        else:
            # On schedule while the queue stays busy; an idle wire banks no
            # time.
            byte_time = 10.0 / rate
            if free_at < now - byte_time:
                free_at = now
            if free_at > now:
                continue
            n = min(len(q), int((now - free_at) / byte_time) + 1)
            free_at += n * byte_time
            entry[1] = free_at
        chunk = bytes(q[:n]); del q[:n]
        if first_soh is None and b'\x01' in chunk:
            first_soh = now
        try:
            os.write(out, chunk)
        except OSError:
            pass
        counts[fd] += n
        last_byte = now

for p in procs:
    try:
        p.wait(timeout=5)
    except subprocess.TimeoutExpired:
        p.kill()
write_log()
