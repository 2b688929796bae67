#!/usr/bin/env bash
# Benchmark, not a test: XMODEM-CRC, 64 KiB of random bytes, at 9600 and
# 38400 bit/s, side by side:
#   - corvane_pc to corvane_pc: the sender runs headless behind the
#     receiver's exec line;
#   - corvane_pc receiving from lrzsz sx, and sending to lrzsz rx, each on
#     the program's exec line;
#   - lrzsz sx to rx over a wire paced at the same rate (a byte reaches the
#     far end ten bit times after it was written, as from a UART).
# In every case bench/wire_relay.c sits in the middle of the line and
# timestamps each byte as it passes (the corvanes pace their own lines, so
# there it only passes bytes on). From its log: the data phase (first SOH
# to EOT) and the whole transfer (the start character that began it to the
# EOT's acknowledgement, which holds the receiver's one-second quiet wait),
# each over the line's physical limit (bytes x 10 / bit rate; the protocol
# itself needs 134 character times per 128 bytes, 1.047 x). CPU: each
# corvane_pc's user + system time over its whole run (the outer one from
# /proc, the one behind the relay from wait4), in ms per KiB sent.
#
# usage: [RATES="9600 38400"] bench/xmodem_speed_bench.sh CORVANE_PC CORVANE_PATCH
set -euo pipefail
exe=$(realpath "$1"); patch_tool=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
require_tools lrzsz sx rx
require_tools gcc cc
make_work_dir
cc -O2 -o "$work/wire_relay" "$here/wire_relay.c" -lutil
relay="$work/wire_relay"
bytes=65536
head -c $bytes /dev/urandom >"$work/data.bin"

# report LABEL RATE SENDER_DIRECTION LOG [OUTER_CPU_S]
report() {
  local label=$1 rate=$2 direction=$3 log=$4 outer_cpu=${5:-}
  local figures
  figures=$(python3 "$here/xmodem_wire.py" "$log" "$direction" "$rate" $bytes)
  python3 - "$label" "$rate" "$figures" "$outer_cpu" <<'PY'
import sys
label, rate, figures, outer = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
f = dict(x.split('=') for x in figures.split())
cpu = []
if outer:
    cpu.append(float(outer))
cpu += [float(v) for k, v in f.items() if k == 'cpu_corvane']
kib = 65536 / 1024
cpu_text = ' / '.join('%.1f' % (1000 * c / kib) for c in cpu) or '-'
print('%-30s %5d  data %.3f x (%5.1f s)  whole %.3f x (%5.1f s)  CPU ms/KiB %s'
      % (label, rate, float(f['data_x']), float(f['data_s']), float(f['whole_x']), float(f['whole_s']), cpu_text))
PY
}

for rate in ${RATES:-9600 38400}; do
  dir="$work/$rate"
  mkdir -p "$dir/cc-receiver" "$dir/cc-sender" "$dir/from-sx" "$dir/to-rx" "$dir/lrzsz"
  patched_copy "$dir/corvane" transfer_mode=3 use_crc=1 baud_rate=$rate
  cp "$work/data.bin" "$dir/cc-sender/DATA.BIN"
  cp "$work/data.bin" "$dir/to-rx/DATA.BIN"
  xmodem_receive_keys "$dir/receive.keys"
  xmodem_send_keys "$dir/send.keys" 1

  figures=$(python3 "$here/measure_run.py" --cwd "$dir/cc-receiver" -- "$dir/corvane" --headless \
      --keys="$dir/receive.keys" \
      "--com1=exec-raw:cd $dir/cc-sender && exec $relay $dir/cc.log $dir/corvane --headless --keys=$dir/send.keys --com1=tty:/dev/tty")
  cmp -s "$dir/cc-receiver/GOT.BIN" "$work/data.bin" || { echo "corvane to corvane at $rate failed" >&2; exit 1; }
  report "corvane_pc to corvane_pc" $rate a "$dir/cc.log" "$(figure cpu_s "$figures")"

  figures=$(python3 "$here/measure_run.py" --cwd "$dir/from-sx" -- "$dir/corvane" --headless \
      --keys="$dir/receive.keys" "--com1=exec-raw:exec $relay $dir/sx.log --pipes sx $work/data.bin")
  cmp -s <(head -c $bytes "$dir/from-sx/GOT.BIN") "$work/data.bin" || { echo "sx to corvane at $rate failed" >&2; exit 1; }
  report "sx to corvane_pc" $rate a "$dir/sx.log" "$(figure cpu_s "$figures")"

  figures=$(python3 "$here/measure_run.py" --cwd "$dir/to-rx" -- "$dir/corvane" --headless \
      --keys="$dir/send.keys" "--com1=exec-raw:cd $dir/to-rx && exec $relay $dir/rx.log --pipes rx -c got.bin")
  cmp -s <(head -c $bytes "$dir/to-rx/got.bin") "$work/data.bin" || { echo "corvane to rx at $rate failed" >&2; exit 1; }
  report "corvane_pc to rx" $rate b "$dir/rx.log" "$(figure cpu_s "$figures")"

  (cd "$dir/lrzsz" && "$relay" "$dir/lrzsz.log" --pace $rate --pipes sx "$work/data.bin" --- rx -c got.bin)
  cmp -s <(head -c $bytes "$dir/lrzsz/got.bin") "$work/data.bin" || { echo "sx to rx at $rate failed" >&2; exit 1; }
  report "sx to rx, paced wire" $rate a "$dir/lrzsz.log"
done
