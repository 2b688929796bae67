#!/usr/bin/env bash
# Benchmark, not a test: a 64 KiB file received by corvane_pc (XMODEM, CRC)
# at 9600 and 38400 bit/s from three senders:
#   - lrzsz sx on the exec line;
#   - another corvane_pc, run headless on the exec line's pty;
#   - for comparison, lrzsz sx to rx over pipes paced the same way by
#     bench/paced_pipe.py.
# Times come from outside the receiver: sx's own rate figure, and the
# growth of the received file (from its first write to its last, sampled by
# bench/measure_run.py). Each is divided by the line's physical limit for
# the same bytes (bytes x 10 / bit rate). The receiver's processor time
# over the growth of the file is given as a share of one core.
#
# usage: bench/xmodem_receive_bench.sh CORVANE_PC CORVANE_PATCH
set -euo pipefail
exe=$(realpath "$1"); patch_tool=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
head -c 65536 /dev/urandom >"$work/data.bin"
bytes=65536

# The figures of one receive, from measure_run.py's line.
report() {
  local label=$1 rate=$2 figures=$3
  python3 - "$label" "$rate" "$figures" <<'PY'
import sys
label, rate, figures = sys.argv[1], int(sys.argv[2]), dict(f.split('=') for f in sys.argv[3].split())
t, grown, cpu = float(figures['growth_s']), int(figures['growth_bytes']), float(figures['growth_cpu_s'])
limit = grown * 10 / rate
print('%-34s at %5d bit/s: %.3f x the line limit (file growth %.1f s for %d bytes), receiver CPU %.1f%% of one core'
      % (label, rate, t / limit, t, grown, 100 * cpu / t))
PY
}

for rate in 9600 38400; do
  dir="$work/$rate"
  mkdir -p "$dir/from-sx" "$dir/from-corvane" "$dir/sender"
  cp "$exe" "$dir/corvane"
  "$patch_tool" "$dir/corvane" transfer_mode=3 use_crc=1 baud_rate=$rate >/dev/null
  cp "$work/data.bin" "$dir/sender/data.bin"
  cat >"$dir/receive.keys" <<KEYS
wait-for "Type ESCape for Menu" 20
key Esc
wait 0.3
type r
wait-for "File to receive:" 20
type got.bin\r
wait-for "Transfer complete" 600
quit
KEYS
  cat >"$dir/send.keys" <<KEYS
wait-for "Type ESCape for Menu" 20
key Esc
wait 0.3
type t
wait-for "File to send:" 20
type data.bin\r
wait-for "file transfer complete" 600
wait 0.5
quit
KEYS

  # sx reports its own rate over the transfer, from the receiver's start
  # character to the acknowledged end of file.
  figures=$(python3 "$here/measure_run.py" --cwd "$dir/from-sx" --watch "$dir/from-sx/GOT.BIN" \
      --until-size $bytes -- "$dir/corvane" --headless --keys="$dir/receive.keys" \
      --com1="exec:sx -vv $work/data.bin" --com1-stderr=sx.err)
  cmp -s <(head -c $bytes "$dir/from-sx/GOT.BIN") "$work/data.bin" || { echo "transfer from sx at $rate failed" >&2; exit 1; }
  bps=$(tr '\r' '\n' <"$dir/from-sx/sx.err" | grep -a -o 'BPS:[0-9]*' | tail -1 | cut -d: -f2)
  python3 -c "t=$bytes/$bps; limit=$bytes*10/$rate; print('corvane_pc receives from sx         at %5d bit/s: %.3f x the line limit by sx own figure (%.1f s)' % ($rate, t/limit, t))"
  report "corvane_pc receives from sx" $rate "$figures"

  figures=$(python3 "$here/measure_run.py" --cwd "$dir/from-corvane" --watch "$dir/from-corvane/GOT.BIN" \
      --until-size $bytes -- "$dir/corvane" --headless --keys="$dir/receive.keys" \
      --com1="exec-raw:cd $dir/sender && exec $dir/corvane --headless --keys=$dir/send.keys --com1=tty:/dev/tty")
  cmp -s <(head -c $bytes "$dir/from-corvane/GOT.BIN") "$work/data.bin" || { echo "transfer between corvanes at $rate failed" >&2; exit 1; }
  report "corvane_pc receives from corvane_pc" $rate "$figures"

  python3 "$here/paced_pipe.py" "$rate" "$work/data.bin" "$bytes"
done
