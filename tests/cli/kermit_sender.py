#!/usr/bin/env python3
"""A Kermit sender that stops half-way, on its standard input and output:
the Send-Init, a file header and one data packet of DATA, each sent again
every second until the receiver acknowledges it; then it creates the file
MARK (the data has been acknowledged) and falls silent.

usage: kermit_sender.py NAME DATA MARK
"""
import os
import select
import sys
import time

SOH, CR = 0x01, 0x0D


def tochar(n):
    return n + 32


def packet(kind, seq, data):
    counted = bytes([tochar(len(data) + 3), tochar(seq), ord(kind)]) + data
    total = sum(counted)
    return bytes([SOH]) + counted + bytes([tochar((total + ((total & 192) >> 6)) & 63), CR])


def answer(timeout):
    """The type and number of the next packet that comes within `timeout`
    seconds, or None."""
    deadline = time.monotonic() + timeout
    frame = None
    while True:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([0], [], [], left)[0]:
            return None
        chunk = os.read(0, 256)
        if not chunk:
            sys.exit(0)
        for byte in chunk:
            if byte == SOH:
                frame = bytearray()
            elif frame is not None:
                if byte == CR:
                    if len(frame) >= 3:
                        return chr(frame[2]), frame[1] - 32
                    frame = None
                else:
                    frame.append(byte)


def exchange(kind, seq, data):
    while True:
        os.write(1, packet(kind, seq, data))
        got = answer(1.0)
        if got == ("Y", seq):
            return


def main():
    name, data, mark = sys.argv[1].encode(), sys.argv[2].encode(), sys.argv[3]
    # MAXL 94, TIME 10, no padding, CR, "#", no eighth-bit prefix, check 1.
    exchange("S", 0, b"~* @-#N1 ")
    exchange("F", 1, name)
    exchange("D", 2, data)
    open(mark, "w").close()
    time.sleep(600)


main()
