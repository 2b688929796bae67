#!/usr/bin/env bash
# Drives a build inside tmux the way a person would: the banner, the menu
# in its frame, the status list, a new line speed, capture started and
# stopped around some shell output, quitting; then checks the exit code,
# the capture file and that the host terminal's settings came back.
# Usage: menu_session.sh EXECUTABLE [FRAME-CHARACTER]; the frame character
# is the menu's vertical side as the build draws it (║ by default).
set -euo pipefail
exe=$(realpath "$1")
frame=${2:-║}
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
  [ -f exit.txt ] && echo "program: $(cat exit.txt)" >&2
  echo "--- screen ---" >&2
  tmux -L "$server" capture-pane -p -t corvane >&2 || true
  exit 1
}

# Waits (at most $2 seconds, default 20) until the pane shows $1.
wait_for() {
  local text=$1 limit=${2:-20}
  local deadline=$((SECONDS + limit))
  until tmux -L "$server" capture-pane -p -t corvane | grep -qF -- "$text"; do
    [ $SECONDS -lt $deadline ] || fail "never showed: $text"
    sleep 0.2
  done
}

# Waits (at most 20 seconds) until the pane no longer shows $1.
wait_gone() {
  local deadline=$((SECONDS + 20))
  while tmux -L "$server" capture-pane -p -t corvane | grep -qF -- "$1"; do
    [ $SECONDS -lt $deadline ] || fail "still showing: $1"
    sleep 0.2
  done
}

keys() { tmux -L "$server" send-keys -t corvane "$@"; }

# The shell on the line numbers its prompts. Every byte received while a
# message box is up brings its take-down closer (sixteen take it at once),
# so each step waits for the shell's prompt to be on the screen before it
# opens the menu: a prompt still on its way would arrive while a command
# runs and take the command's message down before it could be seen.
printf '%s\n' 'PS1="ready-\# > "' > inner.rc
tmux -L "$server" new-session -d -s corvane -x 100 -y 30 "bash --norc --noprofile"
keys "stty -g > before.txt; $exe --com1=exec:'bash --rcfile inner.rc --noprofile'; echo \"exit=\$?\" > exit.txt; stty -g > after.txt" Enter

wait_for "Type ESCape for Menu"
wait_for "ready-1 >"
keys Escape
wait_for "Command:"
wait_for "$frame   Q ... Quit to DOS"
keys "?"
wait_for "Command Key is"
wait_for "Type ESCape to continue"
keys Escape
wait_gone "Command Key is"
keys Escape
wait_for "Command:"
keys b
wait_for "300 baud   300, 1200, 2400, 9600, CR]"
keys 9600 Enter
wait_for "9600 baud"

keys Escape
wait_for "Command:"
keys c
wait_for "File to put text in:"
keys cap.log Enter
wait_for "Now saving text in CAP.LOG"

keys "echo captured-\$((6*7))" Enter
wait_for "captured-42"
wait_for "ready-2 >"

keys Escape
wait_for "Command:"
keys s
wait_for "Text collection stopped"

keys Escape
wait_for "Command:"
keys q
# "Returning to DOS" is on the screen only for a moment before the
# terminal is handed back; the exit code tells that the program quit.
deadline=$((SECONDS + 20))
until [ -s exit.txt ] && [ -s after.txt ]; do
  [ $SECONDS -lt $deadline ] || fail "the program did not end"
  sleep 0.2
done

grep -qx "exit=0" exit.txt || fail "exit code: $(cat exit.txt)"
cmp -s before.txt after.txt || fail "terminal settings not restored: $(cat before.txt) vs $(cat after.txt)"
[ -f CAP.LOG ] || fail "no capture file"
grep -q "captured-42" CAP.LOG || fail "capture file lacks the shell output: $(cat -v CAP.LOG)"
echo "tmux menu session: ok"
