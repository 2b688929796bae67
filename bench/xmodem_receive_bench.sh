#!/usr/bin/env bash
# Benchmark, not a test: a 64 KiB file received by corvane_pc from lrzsz sx
# over the paced line at 9600 and 38400 bit/s, and sx to rx over a line
# paced the same way by bench/paced_pipe.py. Reports each elapsed time
# divided by the line's physical limit (bytes x 10 / bit rate).
#
# usage: bench/xmodem_receive_bench.sh CORVANE_PC CORVANE_PATCH
set -euo pipefail
exe=$(realpath "$1"); patch_tool=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
head -c 65536 /dev/urandom >"$work/data.bin"
bytes=65536
for rate in 9600 38400; do
  mkdir -p "$work/$rate"
  cp "$exe" "$work/$rate/corvane"
  "$patch_tool" "$work/$rate/corvane" transfer_mode=3 use_crc=1 baud_rate=$rate >/dev/null
  cat >"$work/$rate/keys" <<KEYS
wait-for "Type ESCape for Menu" 20
key Esc
wait 0.3
type r
wait-for "File to receive:" 20
type got.bin\r
wait-for "Transfer complete" 600
quit
KEYS
  # sx reports its own rate over the transfer, from the receiver's start
  # character to the acknowledged end of file.
  (cd "$work/$rate" && ./corvane --headless --keys=keys --com1="exec:sx -vv $work/data.bin" \
      --com1-stderr=sx.err >/dev/null 2>&1)
  cmp -s <(head -c $bytes "$work/$rate/GOT.BIN") "$work/data.bin" || { echo "transfer at $rate failed" >&2; exit 1; }
  bps=$(tr '\r' '\n' <"$work/$rate/sx.err" | grep -a -o 'BPS:[0-9]*' | tail -1 | cut -d: -f2)
  python3 -c "t=$bytes/$bps; limit=$bytes*10/$rate; print('corvane_pc receives from sx at %5d bit/s: %6.1f s, %.2f x the line limit (%.1f s)' % ($rate, t, t/limit, limit))"
  python3 "$here/paced_pipe.py" "$rate" "$work/data.bin" "$bytes"
done
