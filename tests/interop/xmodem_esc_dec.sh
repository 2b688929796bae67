#!/usr/bin/env bash
# XMODEM with CRC, 258 blocks (the block number wraps past 255, the last
# block partly filled), real clock, side by side, for the escape-console and Rainbow
# builds: each receives from lrzsz's sx and sends to its rx on an exec line,
# and corvane_dec sends to corvane_esc over a real line (the receiver's
# exec line runs the sender headless on that line's terminal). The bytes
# that arrive must be the bytes sent, followed by nothing but the SUB
# padding of the last block. corvane_esc runs at 38400 bit/s; the Rainbow
# goes no faster than 19200, which the two programs then share.
#
# usage: xmodem_esc_dec.sh CORVANE_ESC CORVANE_DEC CORVANE_PATCH
set -euo pipefail
esc=$(realpath "$1")
dec=$(realpath "$2")
patch_tool=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/session.sh"
require_tools lrzsz sx rx
make_work_dir finish_session

file="$work/S32897.BIN"
python3 -c "import random,sys; random.seed(11); open(sys.argv[1],'wb').write(bytes(random.randrange(256) for _ in range(32897)))" "$file"

failures=0

prepare() {  # executable name rate
  cp "$1" "$work/$2"
  "$patch_tool" "$work/$2" transfer_mode=3 use_crc=1 baud_rate="$3" >/dev/null
}
prepare "$esc" corvane_esc 38400
prepare "$dec" corvane_dec 19200
prepare "$esc" corvane_esc_19200 19200

from_sx() {  # BUILD
  local drive="$work/$1-recv"; mkdir -p "$drive"
  if run_corvane "$work/$1" "$drive" "exec:sx $file" "r" "File to receive:" "got.bin" "Transfer complete"; then
    check_transfer "$file" "$drive/GOT.BIN" "$1 receives 258 blocks from sx"
  else
    session_failed "$1 receives from sx"
  fi
}

to_rx() {  # BUILD
  local drive="$work/$1-send"; mkdir -p "$drive/rx"
  cp "$file" "$drive/S32897.BIN"
  if run_corvane "$work/$1" "$drive" "exec:stty raw -echo; cd $drive/rx && cat | rx -c out.bin | cat" \
      "t" "File to send:" "S32897.BIN" "file transfer complete"; then
    check_transfer "$file" "$drive/rx/out.bin" "$1 sends 258 blocks to rx"
  else
    session_failed "$1 sends to rx"
  fi
}

dec_to_esc() {
  local sender="$work/dec-sender" receiver="$work/esc-receiver" line
  mkdir -p "$sender" "$receiver"
  cp "$file" "$sender/S32897.BIN"
  write_session_keys "$sender.keys" t "File to send:" S32897.BIN "file transfer complete" 240 0.5
  line=$(far_end_line exec "$sender" "$work/corvane_dec")
  if run_corvane "$work/corvane_esc_19200" "$receiver" "$line" "r" "File to receive:" "got.bin" \
      "Transfer complete" 240; then
    check_transfer "$file" "$receiver/GOT.BIN" "corvane_dec sends 258 blocks to corvane_esc"
  else
    session_failed "corvane_dec to corvane_esc"
  fi
}

for build in corvane_esc corvane_dec; do
  side_by_side "$build-from-sx" from_sx $build
  side_by_side "$build-to-rx" to_rx $build
done
side_by_side dec-to-esc dec_to_esc
all_cases_done

[ "$failures" -eq 0 ] || { echo "$failures transfers failed" >&2; exit 1; }
echo "xmodem between corvane_esc, corvane_dec and lrzsz: ok"
