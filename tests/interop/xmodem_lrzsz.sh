#!/usr/bin/env bash
# corvane_pc against lrzsz on an exec line, real clock: it receives from sx
# and sends to rx, with checksum and with CRC, files of 0, 1, 127, 128 and
# 129 bytes, one of 258 blocks (the block number wraps past 255, the last
# block partly filled), 64 KiB (CRC only: a 16-bit byte count would wrap)
# and one holding every byte value. The bytes that arrive must be the bytes
# sent, followed by nothing but the SUB padding of the last block. The
# transfers run side by side.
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
for n in (0, 1, 127, 128, 129, 32897, 65536):
    open(os.path.join(d, 'S%d.BIN' % n), 'wb').write(bytes(random.randrange(256) for _ in range(n)))
open(os.path.join(d, 'ALLBYTES.BIN'), 'wb').write(bytes(range(256)) * 2)
PY

failures=0

receive_from_sx() {  # PROGRAM CHECK_MODE FILE
  local name drive
  name=$(basename "$3")
  drive="$work/recv-$2-$name"; mkdir -p "$drive"
  if run_corvane "$1" "$drive" "exec:sx $3" "r" "File to receive:" "got.bin" "Transfer complete"; then
    check_transfer "$3" "$drive/GOT.BIN" "receive $name from sx ($2)"
  else
    session_failed "receive $name from sx ($2)"
  fi
}

# rx discards its tty's queues the moment it has acknowledged the EOT;
# behind pipes that flush cannot take the acknowledgement back off the line.
send_to_rx() {  # PROGRAM CHECK_MODE FILE RX_FLAG
  local name drive
  name=$(basename "$3")
  drive="$work/send-$2-$name"; mkdir -p "$drive/rx"
  cp "$3" "$drive/$name"
  if run_corvane "$1" "$drive" "exec:stty raw -echo; cd $drive/rx && cat | rx $4 out.bin | cat" \
      "t" "File to send:" "$name" "file transfer complete"; then
    check_transfer "$3" "$drive/rx/out.bin" "send $name to rx ($2)"
  else
    session_failed "send $name to rx ($2)"
  fi
}

for check_mode in checksum crc; do
  use_crc=0; rx_flag=""
  [ "$check_mode" = crc ] && { use_crc=1; rx_flag="-c"; }
  program="$work/corvane_$check_mode"
  cp "$exe" "$program"
  "$patch_tool" "$program" transfer_mode=3 use_crc=$use_crc baud_rate=38400 >/dev/null

  # The longest first, so that they do not end the run alone.
  for f in $(ls -S "$work"/files/*.BIN); do
    [ "$check_mode" = crc ] || [ "$(basename "$f")" != S65536.BIN ] || continue
    side_by_side "recv-$check_mode-$(basename "$f")" receive_from_sx "$program" $check_mode "$f"
    side_by_side "send-$check_mode-$(basename "$f")" send_to_rx "$program" $check_mode "$f" "$rx_flag"
  done
done
all_cases_done

[ "$failures" -eq 0 ] || { echo "$failures transfers failed" >&2; exit 1; }
echo "xmodem interop with lrzsz: ok"
