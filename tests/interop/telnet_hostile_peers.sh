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
. "$here/telnet_peer.sh"
trap peer_cleanup EXIT
cd "$work"

cat >keys <<'KEYS'
wait-for "Type ESCape for Menu" 20
key Esc
wait-for "Command:" 20
type q
KEYS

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
  stop_peer
done
[ "$failures" -eq 0 ] && echo "telnet hostile peers: ok"
exit $((failures > 0))
