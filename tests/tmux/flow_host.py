#!/usr/bin/env python3
"""A host on a raw line that sends a file and honours XOFF and XON itself,
logging each flow-control byte it receives with the number of bytes it had
sent by then. It starts once the file GO exists:  flow_host.py FILE LOG GO"""
import os, select, sys, time

data = open(sys.argv[1], 'rb').read()
log = open(sys.argv[2], 'w')
sent, held = 0, False
while not os.path.exists(sys.argv[3]):
    time.sleep(0.1)


def take(block):
    global held
    for b in block:
        if b in (0x11, 0x13):
            held = b == 0x13
            log.write('%s %d\n' % ('XOFF' if held else 'XON', sent))
    log.flush()


while True:
    waiting = sent < len(data) and not held
    ready, _, _ = select.select([0], [], [], 0 if waiting else None)
    if ready:
        block = os.read(0, 64)
        if not block:
            break
        take(block)
    elif waiting:
        sent += os.write(1, data[sent:sent + 16])
