#!/usr/bin/env bash
# Benchmark, not a test: a 64 KiB XMODEM receive (CRC, from lrzsz sx on the
# exec line at 38400 bit/s) onto a drive with a size limit whose directory
# holds 30,000 other files, against the same receive onto a drive without
# a limit. Every write to a limited drive must know the room left; the time
# comes from the growth of the received file (bench/measure_run.py), given
# against the line's limit, with the receiver's CPU over it.
#
# usage: bench/limited_drive_bench.sh CORVANE_PC CORVANE_PATCH
set -euo pipefail
exe=$(realpath "$1"); patch_tool=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
require_tools lrzsz sx
make_work_dir
rate=38400
bytes=65536
head -c $bytes /dev/urandom >"$work/data.bin"
patched_copy "$work/corvane" transfer_mode=3 use_crc=1 baud_rate=$rate
# 300 directories of 100 files of 100 bytes.
python3 - "$work/tree" <<'PY'
import os, sys
root = sys.argv[1]
for d in range(300):
    path = os.path.join(root, 'D%03d' % d)
    os.makedirs(path)
    for f in range(100):
        with open(os.path.join(path, 'F%03d.TXT' % f), 'wb') as out:
            out.write(b'x' * 100)
PY
xmodem_receive_keys "$work/receive.keys" 900

for drive in unlimited limited; do
  size=""; [ $drive = limited ] && size=",100M"
  rm -f "$work/tree/GOT.BIN"
  figures=$(python3 "$here/measure_run.py" --cwd "$work/tree" --watch "$work/tree/GOT.BIN" \
      --until-size $bytes -- "$work/corvane" --headless --keys="$work/receive.keys" \
      --drive=C:"$work/tree$size" --com1="exec:sx $work/data.bin")
  cmp -s <(head -c $bytes "$work/tree/GOT.BIN") "$work/data.bin" || { echo "receive onto the $drive drive failed" >&2; exit 1; }
  read -r x seconds grown cpu < <(growth_figures $rate "$figures")
  printf '64 KiB receive at %d bit/s onto a %-9s drive of 30,000 files: %.1f s, %.2f x the line limit, receiver CPU %.1f%% of one core\n' \
      $rate "$drive" "$seconds" "$x" "$cpu"
done
