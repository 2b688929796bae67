#!/usr/bin/env bash
# Benchmark, not a test: what the line trace costs. A 64 KiB random file
# received by corvane_pc from lrzsz sx and sent by it to lrzsz rx (XMODEM
# CRC, exec line, 38400 bit/s), each with --trace=FILE and without, taken
# in turns, ROUNDS times (default 2). Times come from the far end: the
# growth of the received file (first write to last, sampled by
# measure_run.py) divided by the line's physical limit for those bytes
# (bytes x 10 / bit rate); for the receive also sx's own rate figure.
# corvane_pc's processor time over the same growth is given as a share of
# one core.
#
# usage: bench/trace_bench.sh CORVANE_PC CORVANE_PATCH [ROUNDS]
set -euo pipefail
exe=$(realpath "$1"); patch_tool=$(realpath "$2"); rounds=${3:-2}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
require_tools lrzsz sx rx
make_work_dir
rate=38400
bytes=65536
head -c $bytes /dev/urandom >"$work/data.bin"
patched_copy "$work/corvane" transfer_mode=3 use_crc=1 baud_rate=$rate

xmodem_receive_keys "$work/receive.keys"
xmodem_send_keys "$work/send.keys" 0.5

# rx, like sx, reports on its standard error, which goes to a file rather
# than into the transfer; rx flushes its terminal once it has acknowledged
# the EOT, so it reads and writes through pipes.

# One line of figures from measure_run.py's: LABEL FIGURES [SX_BPS].
report() {
  local x seconds grown cpu
  read -r x seconds grown cpu < <(growth_figures "$rate" "$2")
  printf '%-24s %.3f x the limit (%.2f s for %d bytes), CPU %.1f%% of a core' "$1" "$x" "$seconds" "$grown" "$cpu"
  [ -z "${3:-}" ] || awk -v bps="$3" -v rate=$rate 'BEGIN { printf "; sx: %.3f x", (65536 / bps) / (65536 * 10 / rate) }'
  echo
}

# run DIRECTION TRACE ROUND: one transfer; TRACE is "on" or "off".
run() {
  local direction=$1 trace=$2 round=$3 dir="$work/$1-$2-$3"
  local options=()
  [ "$trace" = on ] && options=(--trace="$dir/line.trace")
  mkdir -p "$dir/rx"
  if [ "$direction" = receive ]; then
    figures=$(python3 "$here/measure_run.py" --cwd "$dir" --watch "$dir/GOT.BIN" --until-size $bytes -- \
        "$work/corvane" "${options[@]}" --headless --keys="$work/receive.keys" \
        --com1="exec:sx -vv $work/data.bin" --com1-stderr=sx.err)
    cmp -s <(head -c $bytes "$dir/GOT.BIN") "$work/data.bin" || { echo "receive $trace failed" >&2; exit 1; }
    # sx may be hung up before it writes its figure.
    bps=$(sx_bps "$dir/sx.err")
  else
    cp "$work/data.bin" "$dir/data.bin"
    figures=$(python3 "$here/measure_run.py" --cwd "$dir" --watch "$dir/rx/got.bin" --until-size $bytes -- \
        "$work/corvane" "${options[@]}" --headless --keys="$work/send.keys" \
        --com1="exec:stty raw -echo; cd $dir/rx && cat | rx -c got.bin | cat" --com1-stderr=rx.err)
    cmp -s "$dir/rx/got.bin" "$work/data.bin" || { echo "send $trace failed" >&2; exit 1; }
    bps=""
  fi
  local label="$direction, trace $trace"
  [ "$trace" = on ] && label="$label ($(du -k "$dir/line.trace" | cut -f1) KB)"
  report "$label" "$figures" "$bps"
}

echo "64 KiB XMODEM-CRC at $rate bit/s, $rounds rounds"
for round in $(seq "$rounds"); do
  for direction in receive send; do
    run "$direction" off "$round"
    run "$direction" on "$round"
  done
done
