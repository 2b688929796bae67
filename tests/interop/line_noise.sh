#!/usr/bin/env bash
# A download over a noisy line, real clock: corvane_pc at 38400 bit/s
# receives a file from lrzsz's sx with --line-noise damaging about one byte
# in 400 each way, and --trace recording the damage. The file must arrive
# whole, and the trace must show damage in both directions. Then a port's
# own --com1-line-noise stands for --line-noise.
#
# usage: line_noise.sh CORVANE_PC CORVANE_PATCH
set -euo pipefail
pc=$(realpath "$1"); patch_tool=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/session.sh"
require_tools lrzsz sx
make_work_dir finish_session

cp "$pc" "$work/corvane_pc"
"$patch_tool" "$work/corvane_pc" transfer_mode=3 use_crc=1 baud_rate=38400 >/dev/null
python3 -c 'import random, sys; random.seed(11); open(sys.argv[1], "wb").write(bytes(random.randrange(256) for _ in range(6000)))' "$work/DATA.BIN"
mkdir -p "$work/drive"

# run_corvane passes neither option; give them through a wrapper.
cat >"$work/noisy" <<SH
#!/bin/sh
exec "$work/corvane_pc" --line-noise=1/400,82 --trace="$work/line.trace" "\$@"
SH
chmod +x "$work/noisy"
if ! run_corvane "$work/noisy" "$work/drive" "exec:sx $work/DATA.BIN" \
    "r" "File to receive:" "got.bin" "Transfer complete" 240; then
  echo "FAIL: the transfer did not finish: $(session_failure)" >&2
  exit 1
fi
python3 "$here/same_but_padding.py" "$work/DATA.BIN" "$work/drive/GOT.BIN" ||
  { echo "FAIL: the file that arrived is not the file sent" >&2; exit 1; }
tx=$(grep -c ' COM1 noise tx ' "$work/line.trace" || true)
rx=$(grep -c ' COM1 noise rx ' "$work/line.trace" || true)
if [ "$tx" -eq 0 ] || [ "$rx" -eq 0 ]; then
  echo "FAIL: the trace shows $tx damaged bytes sent and $rx received" >&2
  exit 1
fi
echo "download over a noisy line: ok ($rx bytes damaged coming in, $tx going out)"

# A port's own setting stands for --line-noise: keys typed in terminal mode
# to a loop-back plug, fast clock, every byte damaged unless COM1 is clean.
printf 'wait-for "Type ESCape for Menu" 20\ntype hello\nwait 2\nquit\n' >"$work/typing.keys"
for own in "" "--com1-line-noise=0"; do
  (cd "$work/drive" && "$pc" --headless --clock=fast --keys="$work/typing.keys" --com1=loop \
      --line-noise=1 $own --trace="$work/typing.trace" >"$work/typing.log" 2>&1) ||
    { echo "FAIL: typing with --line-noise=1 $own: $(cat "$work/typing.log")" >&2; exit 1; }
  grep -q ' COM1 tx ' "$work/typing.trace" || { echo "FAIL: nothing typed to the line" >&2; exit 1; }
  damaged=$(grep -c ' COM1 noise ' "$work/typing.trace" || true)
  if [ -z "$own" ] && [ "$damaged" -eq 0 ]; then
    echo "FAIL: --line-noise=1 left COM1 clean" >&2; exit 1
  elif [ -n "$own" ] && [ "$damaged" -ne 0 ]; then
    echo "FAIL: $own did not stand for --line-noise ($damaged damaged)" >&2; exit 1
  fi
done
echo "a port's own noise setting: ok"
