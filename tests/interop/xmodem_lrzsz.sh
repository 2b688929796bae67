#!/usr/bin/env bash
# corvane_pc against lrzsz on an exec line, real clock: it receives from sx
# and sends to rx, with checksum and with CRC, files of 0, 1, 127, 128 and
# 129 bytes, 64 KiB and one holding every byte value. The bytes that arrive
# must be the bytes sent, followed by nothing but the SUB padding of the
# last block.
#
# usage: xmodem_lrzsz.sh CORVANE_PC CORVANE_PATCH
set -euo pipefail
exe=$(realpath "$1")
patch_tool=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/session.sh"
require_tools lrzsz sx rx
make_work_dir

mkdir -p "$work/files"
python3 - "$work/files" <<'PY'
import os, random, sys
d = sys.argv[1]
random.seed(7)
for n in (0, 1, 127, 128, 129, 65536):
    open(os.path.join(d, 'S%d.BIN' % n), 'wb').write(bytes(random.randrange(256) for _ in range(n)))
open(os.path.join(d, 'ALLBYTES.BIN'), 'wb').write(bytes(range(256)) * 2)
PY

failures=0

for check_mode in checksum crc; do
  use_crc=0; rx_flag=""
  [ "$check_mode" = crc ] && { use_crc=1; rx_flag="-c"; }
  program="$work/corvane_$check_mode"
  cp "$exe" "$program"
  "$patch_tool" "$program" transfer_mode=3 use_crc=$use_crc baud_rate=38400 >/dev/null

  for f in "$work"/files/*.BIN; do
    name=$(basename "$f")
    # corvane_pc receives from sx.
    drive="$work/recv-$check_mode-$name"; mkdir -p "$drive"
    if run_corvane "$program" "$drive" "exec:sx $f" \
        "r" "File to receive:" "got.bin" "Transfer complete"; then
      check_transfer "$f" "$drive/GOT.BIN" "receive $name from sx ($check_mode)"
    else
      session_failed "receive $name from sx ($check_mode)"
    fi

    # corvane_pc sends to rx. rx discards its tty's queues the moment it has
    # acknowledged the EOT; behind pipes that flush cannot take the
    # acknowledgement back off the line.
    drive="$work/send-$check_mode-$name"; mkdir -p "$drive/rx"
    cp "$f" "$drive/$name"
    if run_corvane "$program" "$drive" \
        "exec:stty raw -echo; cd $drive/rx && cat | rx $rx_flag out.bin | cat" \
        "t" "File to send:" "$name" "file transfer complete"; then
      check_transfer "$f" "$drive/rx/out.bin" "send $name to rx ($check_mode)"
    else
      session_failed "send $name to rx ($check_mode)"
    fi
  done
done

[ "$failures" -eq 0 ] || { echo "$failures transfers failed" >&2; exit 1; }
echo "xmodem interop with lrzsz: ok"
