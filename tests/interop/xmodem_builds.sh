#!/usr/bin/env bash
# XMODEM with CRC between different builds and peers, real clock, 9600
# bit/s: corvane_bios receives from corvane_pc running headless on its exec
# line, corvane_pc receives from corvane_ansi the same way, and corvane_ansi
# receives from lrzsz's sx and sends to its rx. Each file must arrive
# byte-exact but for the SUB padding of its last block.
#
# usage: xmodem_builds.sh CORVANE_PC CORVANE_BIOS CORVANE_ANSI CORVANE_PATCH
set -euo pipefail
pc=$(realpath "$1"); bios=$(realpath "$2"); ansi=$(realpath "$3"); patch_tool=$(realpath "$4")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/session.sh"
require_tools lrzsz sx rx
make_work_dir finish_session

# XMODEM with CRC at 9600 bit/s, the fastest rate of the BIOS builds.
for build in pc bios ansi; do
  cp "${!build}" "$work/corvane_$build"
  "$patch_tool" "$work/corvane_$build" transfer_mode=3 use_crc=1 baud_rate=9600 >/dev/null
done

python3 - "$work/DATA.BIN" <<'PY'
import random, sys
random.seed(11)
open(sys.argv[1], 'wb').write(bytes(random.randrange(256) for _ in range(4 * 1024 + 77)))
PY

failures=0

# RECEIVER_BUILD receives DATA.BIN from SENDER_BUILD, which runs headless on
# the receiver's exec line with that line's terminal as its COM1.
between_builds() {
  local sender_build=$1 receiver_build=$2
  local sender="$work/$sender_build-sends" receiver="$work/$receiver_build-receives"
  mkdir -p "$sender" "$receiver"
  cp "$work/DATA.BIN" "$sender/"
  write_session_keys "$sender.keys" t "File to send:" data.bin "file transfer complete" 120 0.5
  local line
  line=$(far_end_line exec-raw "$sender" "$work/corvane_$sender_build")
  if run_corvane "$work/corvane_$receiver_build" "$receiver" "$line" \
      "r" "File to receive:" "got.bin" "Transfer complete" 120; then
    check_transfer "$work/DATA.BIN" "$receiver/GOT.BIN" "corvane_$receiver_build receives from corvane_$sender_build"
  else
    session_failed "corvane_$receiver_build receives from corvane_$sender_build"
  fi
}

between_builds pc bios
between_builds ansi pc

# corvane_ansi against lrzsz.
drive="$work/ansi-from-sx"; mkdir -p "$drive"
if run_corvane "$work/corvane_ansi" "$drive" "exec:sx $work/DATA.BIN" \
    "r" "File to receive:" "got.bin" "Transfer complete" 120; then
  check_transfer "$work/DATA.BIN" "$drive/GOT.BIN" "corvane_ansi receives from sx"
else
  session_failed "corvane_ansi receives from sx"
fi
drive="$work/ansi-to-rx"; mkdir -p "$drive/rx"
cp "$work/DATA.BIN" "$drive/"
if run_corvane "$work/corvane_ansi" "$drive" \
    "exec:stty raw -echo; cd $drive/rx && cat | rx -c out.bin | cat" \
    "t" "File to send:" "data.bin" "file transfer complete" 120; then
  check_transfer "$work/DATA.BIN" "$drive/rx/out.bin" "corvane_ansi sends to rx"
else
  session_failed "corvane_ansi sends to rx"
fi

[ "$failures" -eq 0 ] || { echo "$failures transfers failed" >&2; exit 1; }
echo "xmodem between builds and with lrzsz: ok"
