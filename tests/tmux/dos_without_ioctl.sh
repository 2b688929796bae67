#!/usr/bin/env bash
# corvane_dec on a DOS without the communications control call, in tmux as
# a person would start it: the program says it needs DOS 2.05, ends with
# exit code 1, and the host terminal's settings come back.
set -euo pipefail
exe=$(realpath "$1")
work=$(mktemp -d)
server="corvane-test-$$"
cleanup() {
  tmux -L "$server" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  tmux -L "$server" capture-pane -p -t corvane >&2 || true
  exit 1
}

tmux -L "$server" new-session -d -s corvane -x 100 -y 30 "bash --norc --noprofile"
tmux -L "$server" send-keys -t corvane \
  "stty -g > before.txt; $exe --com1=loop --dos-without-ioctl 2> said.txt; echo \"exit=\$?\" > exit.txt; stty -g > after.txt" Enter
deadline=$((SECONDS + 20))
until [ -s exit.txt ] && [ -s after.txt ]; do
  [ $SECONDS -lt $deadline ] || fail "the program did not end"
  sleep 0.2
done
grep -qx "exit=1" exit.txt || fail "exit code: $(cat exit.txt)"
cmp -s before.txt after.txt || fail "terminal settings not restored"
# The message runs on from the banner's last row into the next.
tr -d '\n' < said.txt | grep -qF "Requires MS-DOS version 2.05 or later ... sorry." ||
  fail "no message: $(cat said.txt)"
echo "DOS without the control call: ok"
