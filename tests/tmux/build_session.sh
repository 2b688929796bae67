#!/usr/bin/env bash
# Drives one build of Corvane (corvane_bios, corvane_ansi) inside tmux the
# way a person would: the banner, the shell on the default line, the
# command prompt, the status list, a line speed refused (4800 is not in the
# BIOS table) and one taken, capture around some shell output, quitting;
# then checks the exit code, the capture file and the terminal's settings.
set -euo pipefail
exe=$(realpath "$1")
work=$(mktemp -d)
server="corvane-build-$$"
cleanup() {
  tmux -L "$server" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

fail() {
  echo "FAIL ($(basename "$exe")): $*" >&2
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

keys() { tmux -L "$server" send-keys -t corvane "$@"; }

# The default line is the user's shell ($SHELL). It numbers its prompts:
# every byte received while a message box is up brings its take-down
# closer, so each step waits for the shell's next prompt before it runs a
# command, lest a late prompt take the command's message down unseen.
printf '%s\n' 'PS1="ready-\# > "' > inner.rc
printf '#!/bin/sh\nexec bash --rcfile %s/inner.rc --noprofile\n' "$work" > shell.sh
chmod +x shell.sh
tmux -L "$server" new-session -d -s corvane -x 100 -y 30 "bash --norc --noprofile"
keys "stty -g > before.txt; SHELL=$work/shell.sh $exe; echo \"exit=\$?\" > exit.txt; stty -g > after.txt" Enter

wait_for "Type ESCape for Menu"
wait_for "ready-1 >"
keys "echo shell-\$((6*7))" Enter
wait_for "shell-42"
wait_for "ready-2 >"

keys Escape
wait_for "Command:"
keys "?"
wait_for "Full Duplex"
wait_for "300 baud"
keys Escape

keys Escape
wait_for "Command:"
keys b
wait_for "300 baud   300, 1200, 2400, 9600, CR]"
keys 4800
wait_for "CR] 4800"
keys Enter
# Refused: the question is asked again with an empty answer.
deadline=$((SECONDS + 20))
until screen=$(tmux -L "$server" capture-pane -p -t corvane) &&
    grep -qF "300 baud   300, 1200, 2400, 9600, CR]" <<<"$screen" &&
    ! grep -qF "CR] 4800" <<<"$screen"; do
  grep -qF "4800 baud" <<<"$screen" && fail "4800 was taken"
  [ $SECONDS -lt $deadline ] || fail "4800 was not refused"
  sleep 0.2
done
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
wait_for "ready-3 >"
keys Escape
wait_for "Command:"
keys s
wait_for "Text collection stopped"

keys Escape
wait_for "Command:"
keys q
deadline=$((SECONDS + 20))
until [ -s exit.txt ] && [ -s after.txt ]; do
  [ $SECONDS -lt $deadline ] || fail "the program did not end"
  sleep 0.2
done

grep -qx "exit=0" exit.txt || fail "exit code: $(cat exit.txt)"
cmp -s before.txt after.txt || fail "terminal settings not restored: $(cat before.txt) vs $(cat after.txt)"
[ -f CAP.LOG ] || fail "no capture file"
grep -q "captured-42" CAP.LOG || fail "capture file lacks the shell output: $(cat -v CAP.LOG)"
echo "tmux session of $(basename "$exe"): ok"
