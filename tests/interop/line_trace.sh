#!/usr/bin/env bash
# The line trace of a short XMODEM download, read back: corvane_pc at 9600
# bit/s receives a file from lrzsz's sx with --trace on, real clock. The
# trace must hold the speed, DTR, the receiver's C, each block in order
# followed by its ACK, the EOT and its ACK, the file's bytes in the blocks,
# and received bytes one character time (10 bits) apart.
#
# usage: line_trace.sh CORVANE_PC CORVANE_PATCH
set -euo pipefail
pc=$(realpath "$1"); patch_tool=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/session.sh"
require_tools lrzsz sx
make_work_dir

cp "$pc" "$work/corvane_pc"
"$patch_tool" "$work/corvane_pc" transfer_mode=3 use_crc=1 baud_rate=9600 >/dev/null
python3 -c 'import random, sys; random.seed(5); open(sys.argv[1], "wb").write(bytes(random.randrange(256) for _ in range(700)))' "$work/DATA.BIN"
mkdir -p "$work/drive"

# run_corvane passes no --trace; give it one through a wrapper.
cat >"$work/traced" <<SH
#!/bin/sh
exec "$work/corvane_pc" --trace="$work/line.trace" "\$@"
SH
chmod +x "$work/traced"
if ! run_corvane "$work/traced" "$work/drive" "exec:sx $work/DATA.BIN" \
    "r" "File to receive:" "got.bin" "Transfer complete" 60; then
  echo "FAIL: the transfer did not finish: $(session_failure)" >&2
  exit 1
fi
python3 - "$work/line.trace" "$work/DATA.BIN" <<'PY'
import sys
trace, data = sys.argv[1], open(sys.argv[2], 'rb').read()
events = []   # (time, kind, value)
spacings = []
for line in open(trace):
    if line.startswith('#'):
        continue
    start, end, port, kind, detail = line.rstrip('\n').split(' ', 4)
    start, end = float(start), float(end)
    assert port == 'COM1', line
    if kind in ('rx', 'tx'):
        hexes = detail[:detail.index('|')].split()
        text = detail[detail.index('|') + 1:-1]
        assert len(text) == len(hexes), line
        values = [int(h, 16) for h in hexes]
        n = len(values)
        if kind == 'rx' and n >= 8:
            spacings.append((end - start) / (n - 1))
        for i, v in enumerate(values):
            t = start + (end - start) * i / (n - 1) if n > 1 else start
            events.append((t, kind, v))
    else:
        assert start == end, line
        events.append((start, kind, detail))

def fail(why):
    print('FAIL: trace: ' + why, file=sys.stderr)
    sys.exit(1)

kinds = [e for e in events if e[1] not in ('rx', 'tx')]
if ('speed', '9600') not in [(k, d) for _, k, d in kinds]:
    fail('no speed 9600 record: %r' % kinds[:5])
if not any(k == 'dtr' and d == 'on' for _, k, d in kinds):
    fail('no dtr on record')
# From the receiver's first C: blocks each answered by an ACK, then EOT, ACK.
stream = [(k, v) for _, k, v in events if k in ('rx', 'tx')]
first_c = next(i for i, (k, v) in enumerate(stream) if k == 'tx' and v == 0x43)
# Walk the transfer: rx bytes group into blocks between tx answers.
block, got, pending = 1, b'', []
for k, v in stream[first_c + 1:]:
    if k == 'rx':
        pending.append(v)
        continue
    if v == 0x43 and not pending:
        continue  # a repeated C before the first block
    if v != 0x06:
        fail('the receiver answered %02x' % v)
    if pending == [0x04]:
        break
    if len(pending) != 133 or pending[0] != 0x01:
        fail('block %d is %d bytes starting %02x' % (block, len(pending), pending[0] if pending else -1))
    if pending[1] != block % 256 or pending[2] != 255 - block % 256:
        fail('block %d numbered %d' % (block, pending[1]))
    got += bytes(pending[3:131])
    block += 1
    pending = []
else:
    fail('no EOT answered by an ACK')
if got[:len(data)] != data or set(got[len(data):]) - {0x1a}:
    fail('the blocks do not hold the file')
char_s = 10 / 9600
if not spacings or any(abs(s - char_s) > char_s * 0.02 for s in spacings):
    fail('received bytes are not a character time apart: %r' % spacings[:5])
print('ok: %d blocks, ACKs and EOT in order; %d runs at %.4f ms a byte' %
      (block - 1, len(spacings), 1000 * sum(spacings) / len(spacings)))
PY
echo "line trace of an XMODEM transfer: ok"
