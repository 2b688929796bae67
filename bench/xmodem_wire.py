#!/usr/bin/env python3
"""The figures of one XMODEM transfer from a wire_relay log.

  xmodem_wire.py LOG SENDER_DIRECTION RATE FILE_BYTES

SENDER_DIRECTION is the log's direction letter of the sender's bytes. The
data phase runs from the first block's SOH to the EOT, the whole transfer
from the receiver's start character that the first block answered to the
acknowledgement of the EOT (it holds the receiver's quiet wait before
that). Each is divided by the line's physical limit for the file (bytes x
10 / rate). Prints one line of name=value figures, and the commands' CPU
seconds and peak memory as wire_relay got them from the kernel."""
import sys

SOH, EOT, ACK, NAK, WANT_CRC = 0x01, 0x04, 0x06, 0x15, 0x43
BLOCK_BYTES = 133  # SOH, number, complement, 128 data bytes, CRC


def main():
    log, sender, rate, file_bytes = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    sent, answers, commands = [], [], []
    for line in open(log):
        fields = line.split()
        if fields[0] == 'cpu':
            commands.append('cpu_%s=%s maxrss_kib_%s=%s' % (fields[1], fields[2], fields[1], fields[4]))
            continue
        byte = (int(fields[0]), int(fields[2], 16))
        (sent if fields[1] == sender else answers).append(byte)
    i = 0
    while sent[i][1] != SOH:
        i += 1
    first_soh = sent[i][0]
    blocks = 0
    while i < len(sent) and sent[i][1] == SOH:
        i += BLOCK_BYTES
        blocks += 1
    while sent[i][1] != EOT:
        i += 1
    eot = sent[i][0]
    start = max(t for t, b in answers if t < first_soh and b in (WANT_CRC, NAK))
    end = min(t for t, b in answers if t > eot and b == ACK)
    limit_s = file_bytes * 10 / rate
    data_s, whole_s = (eot - first_soh) / 1e9, (end - start) / 1e9
    print('blocks=%d data_s=%.3f data_x=%.4f whole_s=%.3f whole_x=%.4f %s'
          % (blocks, data_s, data_s / limit_s, whole_s, whole_s / limit_s, ' '.join(commands)))


main()
