#!/usr/bin/env bash
# A telnet peer that sends nothing but protocol bytes, without end (IAC NOP
# pairs, a subnegotiation that is never closed), must not freeze the
# machine: the key script still opens the menu and quits, and the run ends.
# The time limit only stops a frozen run; it measures nothing.
#
# usage: telnet_hostile_peers.sh CORVANE_PC
set -euo pipefail
exe=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
peer=0
cleanup() {
  [ "$peer" -gt 0 ] && kill "$peer" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

cat >keys <<'KEYS'
wait-for "Type ESCape for Menu" 20
key Esc
wait-for "Command:" 20
type q
KEYS

# Starts a peer of telnet_peer.py and sets `port` once it listens.
start_peer() {
  rm -f port.txt
  python3 "$here/telnet_peer.py" "$@" >port.txt &
  peer=$!
  local tries=0
  until [ -s port.txt ]; do
    tries=$((tries + 1))
    [ $tries -lt 200 ] || { echo "FAIL: peer $1 did not start" >&2; exit 1; }
    sleep 0.05
  done
  port=$(head -n 1 port.txt)
}

failures=0
for kind in nop-flood endless-sb; do
  start_peer "$kind"
  code=0
  timeout -k 10 120 "$exe" --headless --keys=keys --dump=screen.txt \
      --com1="telnet:127.0.0.1:$port" >log.txt 2>&1 || code=$?
  if [ "$code" -ne 0 ]; then
    echo "FAIL: $kind: the run ended with $code (124 or 137: frozen, stopped by the time limit)" >&2
    cat log.txt >&2
    failures=$((failures + 1))
  fi
  kill "$peer" 2>/dev/null || true
  wait "$peer" 2>/dev/null || true
  peer=0
done
[ "$failures" -eq 0 ] && echo "telnet hostile peers: ok"
exit $((failures > 0))
