#!/usr/bin/env bash
# corvane_sanyo on real lines, real clock, XMODEM with CRC: a file of 258
# blocks (the block number wraps past 255, the last block partly filled)
# from lrzsz's sx and to its rx at 9600 as the Sanyo's divisor makes it
# (about 9,325 bit/s), then to and from corvane_pc running headless on the
# line's far end, at 1200 (a small file: that line is slow) and at 9600.
# The bytes that arrive must be the bytes sent, followed by nothing but the
# SUB padding of the last block. The transfers run side by side.
#
# usage: xmodem_sanyo.sh CORVANE_SANYO CORVANE_PC CORVANE_PATCH
set -euo pipefail
sanyo_exe=$(realpath "$1")
pc_exe=$(realpath "$2")
patch_tool=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/session.sh"
require_tools lrzsz sx rx
make_work_dir finish_session

mkdir -p "$work/files"
python3 - "$work/files" <<'PY'
import os, random, sys
d = sys.argv[1]
random.seed(11)
for n in (3000, 16384, 32897):
    open(os.path.join(d, 'F%d.BIN' % n), 'wb').write(bytes(random.randrange(256) for _ in range(n)))
PY

failures=0

# A copy of a build with XMODEM CRC at `rate` as its defaults.
configured() {  # exe rate
  local copy="$work/$(basename "$1")-$2"
  cp "$1" "$copy"
  "$patch_tool" "$copy" transfer_mode=3 use_crc=1 baud_rate="$2" >/dev/null
  echo "$copy"
}

sanyo_9600=$(configured "$sanyo_exe" 9600)
big="$work/files/F32897.BIN"

from_sx() {
  local drive="$work/from-sx"; mkdir -p "$drive"
  if run_corvane "$sanyo_9600" "$drive" "exec:sx $big" "r" "File to receive:" "got.bin" \
      "Transfer complete" 400; then
    check_transfer "$big" "$drive/GOT.BIN" "corvane_sanyo receives 258 blocks from sx at 9600"
  else
    session_failed "receive from sx"
  fi
}

# To rx (which empties its tty's queues once it has acknowledged the EOT;
# behind pipes that flush cannot take the acknowledgement back).
to_rx() {
  local drive="$work/to-rx"; mkdir -p "$drive/rx"
  cp "$big" "$drive/BIG.BIN"
  if run_corvane "$sanyo_9600" "$drive" \
      "exec:stty raw -echo; cd $drive/rx && cat | rx -c out.bin | cat" \
      "t" "File to send:" "BIG.BIN" "file transfer complete" 400; then
    check_transfer "$big" "$drive/rx/out.bin" "corvane_sanyo sends 258 blocks to rx at 9600"
  else
    session_failed "send to rx"
  fi
}

# With corvane_pc on the far end: its COM1 is the exec line's terminal.
pc_far_end() {  # pc_program dir key prompt answer final
  write_session_keys "$2.keys" "$3" "$4" "$5" "$6" 300 0.5
  far_end_line exec "$2" "$1"
}

pc_to_sanyo() {  # SANYO PC FILE RATE
  local name drive far line
  name=$(basename "$3")
  drive="$work/pc-to-sanyo-$4"; far="$drive-pc"; mkdir -p "$drive" "$far"
  cp "$3" "$far/$name"
  line=$(pc_far_end "$2" "$far" t "File to send:" "$name" "file transfer complete")
  if run_corvane "$1" "$drive" "$line" "r" "File to receive:" "got.bin" "Transfer complete" 300; then
    check_transfer "$3" "$drive/GOT.BIN" "corvane_pc to corvane_sanyo at $4 ($name)"
  else
    session_failed "corvane_pc to corvane_sanyo at $4"
  fi
}

sanyo_to_pc() {  # SANYO PC FILE RATE
  local name drive far line
  name=$(basename "$3")
  drive="$work/sanyo-to-pc-$4"; far="$drive-pc"; mkdir -p "$drive" "$far"
  cp "$3" "$drive/$name"
  line=$(pc_far_end "$2" "$far" r "File to receive:" "got.bin" "Transfer complete")
  if run_corvane "$1" "$drive" "$line" "t" "File to send:" "$name" "file transfer complete" 300; then
    # The far end writes its file as it quits.
    wait_until 60 far_end_gone "$far" || echo "the far end still runs a minute after the session" >&2
    check_transfer "$3" "$far/GOT.BIN" "corvane_sanyo to corvane_pc at $4 ($name)"
  else
    session_failed "corvane_sanyo to corvane_pc at $4"
  fi
}

side_by_side from-sx from_sx
side_by_side to-rx to_rx
for rate in 1200 9600; do
  file="$work/files/F16384.BIN"; [ "$rate" = 1200 ] && file="$work/files/F3000.BIN"
  sanyo=$(configured "$sanyo_exe" "$rate")
  pc=$(configured "$pc_exe" "$rate")
  side_by_side "pc-to-sanyo-$rate" pc_to_sanyo "$sanyo" "$pc" "$file" "$rate"
  side_by_side "sanyo-to-pc-$rate" sanyo_to_pc "$sanyo" "$pc" "$file" "$rate"
done
all_cases_done

[ "$failures" -eq 0 ] || { echo "$failures transfers failed" >&2; exit 1; }
echo "xmodem interop of corvane_sanyo: ok"
