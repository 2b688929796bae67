#!/usr/bin/env bash
# Ten disconnects (X) of an exec: line whose command ignores SIGHUP, then Q:
# each hang-up ends the command all the same, and once the program has
# ended nothing it started is left running.
#
# usage: exec_hang_ups.sh CORVANE_PC
set -euo pipefail
exe=$(realpath "$1")
work=$(mktemp -d)
marker="sleep 1000.$$"
cleanup() {
  pkill -KILL -f -- "$marker" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

{
  echo 'wait-for "Type ESCape for Menu" 20'
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    echo 'key Esc'
    echo 'wait-for "Command:" 20'
    echo 'type x'
    echo 'wait 1.5'  # the line is down for a second, then up with a new command
  done
  echo 'key Esc'
  echo 'wait-for "Command:" 20'
  echo 'type q'
} >keys

code=0
timeout -k 10 120 "$exe" --headless --keys=keys --dump=screen.txt \
    --com1="exec:trap '' HUP; $marker" >log.txt 2>&1 || code=$?
if [ "$code" -ne 0 ]; then
  echo "FAIL: the run ended with $code: $(cat log.txt)" >&2
  exit 1
fi
left=$( (pgrep -f -- "$marker" || true) | wc -l)
if [ "$left" -ne 0 ]; then
  echo "FAIL: $left processes of the line outlived the program" >&2
  pgrep -a -f -- "$marker" >&2
  exit 1
fi
echo "exec hang-ups: ok"
