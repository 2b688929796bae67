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
# usage: [RATES="9600 38400"] bench/xmodem_receive_bench.sh CORVANE_PC CORVANE_PATCH
set -euo pipefail
exe=$(realpath "$1"); patch_tool=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
require_tools lrzsz sx rx
make_work_dir
head -c 65536 /dev/urandom >"$work/data.bin"
bytes=65536

# The figures of one receive, from measure_run.py's line.
report() {
  local label=$1 rate=$2 x seconds grown cpu
  read -r x seconds grown cpu < <(growth_figures "$rate" "$3")
  printf '%-34s at %5d bit/s: %.3f x the line limit (file growth %.1f s for %d bytes), receiver CPU %.1f%% of one core\n' \
      "$label" "$rate" "$x" "$seconds" "$grown" "$cpu"
}

for rate in ${RATES:-9600 38400}; do
  dir="$work/$rate"
  mkdir -p "$dir/from-sx" "$dir/from-corvane" "$dir/sender"
  patched_copy "$dir/corvane" transfer_mode=3 use_crc=1 baud_rate=$rate
  cp "$work/data.bin" "$dir/sender/data.bin"
  xmodem_receive_keys "$dir/receive.keys"
  xmodem_send_keys "$dir/send.keys" 0.5

  # sx reports its own rate over the transfer, from the receiver's start
  # character to the acknowledged end of file.
  figures=$(python3 "$here/measure_run.py" --cwd "$dir/from-sx" --watch "$dir/from-sx/GOT.BIN" \
      --until-size $bytes -- "$dir/corvane" --headless --keys="$dir/receive.keys" \
      --com1="exec:sx -vv $work/data.bin" --com1-stderr=sx.err)
  cmp -s <(head -c $bytes "$dir/from-sx/GOT.BIN") "$work/data.bin" || { echo "transfer from sx at $rate failed" >&2; exit 1; }
  bps=$(sx_bps "$dir/from-sx/sx.err")
  if [ -z "$bps" ]; then
    log=$(tr '\r\n' '  ' <"$dir/from-sx/sx.err" | tail -c 200)
    echo "sx at $rate bit/s wrote no rate figure (its log ends: ${log:-nothing, it is empty})" >&2
    exit 1
  fi
  awk -v bytes=$bytes -v bps="$bps" -v rate=$rate 'BEGIN { t = bytes / bps; limit = bytes * 10 / rate
    printf "corvane_pc receives from sx         at %5d bit/s: %.3f x the line limit by sx own figure (%.1f s)\n", rate, t / limit, t }'
  report "corvane_pc receives from sx" $rate "$figures"

  figures=$(python3 "$here/measure_run.py" --cwd "$dir/from-corvane" --watch "$dir/from-corvane/GOT.BIN" \
      --until-size $bytes -- "$dir/corvane" --headless --keys="$dir/receive.keys" \
      --com1="exec-raw:cd $dir/sender && exec $dir/corvane --headless --keys=$dir/send.keys --com1=tty:/dev/tty")
  cmp -s <(head -c $bytes "$dir/from-corvane/GOT.BIN") "$work/data.bin" || { echo "transfer between corvanes at $rate failed" >&2; exit 1; }
  report "corvane_pc receives from corvane_pc" $rate "$figures"

  python3 "$here/paced_pipe.py" "$rate" "$work/data.bin" "$bytes"
done
