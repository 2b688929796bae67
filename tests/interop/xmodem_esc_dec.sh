#!/usr/bin/env bash
# XMODEM with CRC, 64 KiB, real clock, for the escape-console and Rainbow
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
for tool in sx rx; do
  command -v "$tool" >/dev/null || { echo "FAIL: lrzsz's $tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/session.sh"
trap finish_session EXIT

file="$work/S65536.BIN"
python3 -c "import random,sys; random.seed(11); open(sys.argv[1],'wb').write(bytes(random.randrange(256) for _ in range(65536)))" "$file"

failures=0
check() {  # sent received what
  if python3 "$here/same_but_padding.py" "$1" "$2"; then
    echo "ok: $3"
  else
    echo "FAIL: $3" >&2
    failures=$((failures + 1))
  fi
}

prepare() {  # executable name rate
  cp "$1" "$work/$2"
  "$patch_tool" "$work/$2" transfer_mode=3 use_crc=1 baud_rate="$3" >/dev/null
}
prepare "$esc" corvane_esc 38400
prepare "$dec" corvane_dec 19200
prepare "$esc" corvane_esc_19200 19200

for build in corvane_esc corvane_dec; do
  program="$work/$build"
  drive="$work/$build-recv"; mkdir -p "$drive"
  if run_corvane "$program" "$drive" "exec:sx $file" "r" "File to receive:" "got.bin" "Transfer complete"; then
    check "$file" "$drive/GOT.BIN" "$build receives 64 KiB from sx"
  else
    echo "FAIL: $build receives from sx: $(session_failure)" >&2
    failures=$((failures + 1))
  fi

  drive="$work/$build-send"; mkdir -p "$drive/rx"
  cp "$file" "$drive/S65536.BIN"
  if run_corvane "$program" "$drive" "exec:stty raw -echo; cd $drive/rx && cat | rx -c out.bin | cat" \
      "t" "File to send:" "S65536.BIN" "file transfer complete"; then
    check "$file" "$drive/rx/out.bin" "$build sends 64 KiB to rx"
  else
    echo "FAIL: $build sends to rx: $(session_failure)" >&2
    failures=$((failures + 1))
  fi
done

# corvane_dec sends, corvane_esc receives.
sender="$work/dec-sender"; receiver="$work/esc-receiver"
mkdir -p "$sender" "$receiver"
cp "$file" "$sender/S65536.BIN"
cat >"$sender.keys" <<KEYS
wait-for "Type ESCape for Menu" 20
key Esc
wait 0.3
type t
wait-for "File to send:" 20
type S65536.BIN\r
wait-for "file transfer complete" 240
wait 0.5
quit
KEYS
line="exec:cd $sender && exec env $nested_env $work/corvane_dec --headless --keys=$sender.keys --dump=$sender.screen --com1=tty:/dev/tty"
if run_corvane "$work/corvane_esc_19200" "$receiver" "$line" "r" "File to receive:" "got.bin" \
    "Transfer complete" 240; then
  check "$file" "$receiver/GOT.BIN" "corvane_dec sends 64 KiB to corvane_esc"
else
  echo "FAIL: corvane_dec to corvane_esc: $(session_failure)" >&2
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || { echo "$failures transfers failed" >&2; exit 1; }
echo "xmodem between corvane_esc, corvane_dec and lrzsz: ok"
