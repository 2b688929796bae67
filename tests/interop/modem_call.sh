#!/usr/bin/env bash
# Two corvane_pc processes calling each other through their modem lines,
# real clock, 9600 bit/s: one listens and answers on the first ring (S0=1),
# the other dials it with ATDT; text goes both ways, then an XMODEM file
# from the caller to the answerer, byte-exact but for the last block's
# padding; the caller escapes with +++ and hangs up with ATH, and the
# answerer sees NO CARRIER. A dial to a closed port gives NO CARRIER. The
# caller's line trace shows its modem's states.
#
# usage: modem_call.sh CORVANE_PC CORVANE_PATCH
set -euo pipefail
pc=$(realpath "$1"); patch_tool=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/session.sh"
make_work_dir

cp "$pc" "$work/corvane_pc"
"$patch_tool" "$work/corvane_pc" transfer_mode=3 use_crc=1 baud_rate=9600 >/dev/null
port=$(free_port)
closed_port=$(free_port)
mkdir -p "$work/caller" "$work/answerer"
python3 - "$work/caller/DATA.BIN" <<'PY'
import random, sys
random.seed(12)
open(sys.argv[1], 'wb').write(bytes(random.randrange(256) for _ in range(6 * 1024 + 33)))
PY

cat >"$work/answerer.keys" <<'KEYS'
wait-for "Type ESCape for Menu" 20
type ATS0=1\r
wait-for "OK" 10
wait-for "CONNECT 9600" 60
wait-for "hello from the caller" 30
type hello from the answerer\r
key Esc
wait 0.3
type r
wait-for "File to receive:" 20
type got.bin\r
wait-for "Transfer complete" 120
wait-for "NO CARRIER" 60
quit
KEYS
cat >"$work/caller.keys" <<KEYS
wait-for "Type ESCape for Menu" 20
type ATDT localhost:$closed_port\r
wait-for "NO CARRIER" 20
type ATDT localhost:$port\r
wait-for "CONNECT 9600" 20
type hello from the caller\r
wait-for "hello from the answerer" 30
key Esc
wait 0.3
type t
wait-for "File to send:" 20
type data.bin\r
wait-for "file transfer complete" 120
wait 1.5
type +++
wait 1.5
type ATI\r
wait-for "CORVANE LINE MODEM" 10
type ATH\r
wait 1
quit
KEYS

run() {  # NAME: runs corvane_pc headless in its directory with its keys
  (cd "$work/$1" && timeout 300 "$work/corvane_pc" --headless --keys="$work/$1.keys" \
      --dump="$work/$1.screen" --com1=modem "${@:2}" >"$work/$1.log" 2>&1)
}
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

run answerer --listen="$port" &
answerer=$!
run caller --trace="$work/caller.trace" || fail "the caller: $(tail -n 3 "$work/caller.log" | tr '\n' ' ') $(head -n 8 "$work/caller.screen" | tr '\n' ' ')"
wait "$answerer" || fail "the answerer: $(tail -n 3 "$work/answerer.log" | tr '\n' ' ') $(head -n 8 "$work/answerer.screen" | tr '\n' ' ')"

if python3 "$here/same_but_padding.py" "$work/caller/DATA.BIN" "$work/answerer/GOT.BIN"; then
  echo "ok: XMODEM through a modem call"
else
  fail "the file did not cross the call intact"
fi
# The caller's trace follows the modem through the call.
states=$(awk '$4 == "modem" { printf "%s ", $5 }' "$work/caller.trace")
[ "$states" = "dialing command dialing online online-command command " ] ||
  fail "the caller's trace shows the modem going: $states"
[ "$failures" -eq 0 ] || exit 1
echo "a call between two modems: ok"
