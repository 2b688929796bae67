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
. "$(dirname "$0")/tmux_lib.sh"
trap tmux_cleanup EXIT
cd "$work"

# The default line is the user's shell ($SHELL). It numbers its prompts:
# every byte received while a message box is up brings its take-down
# closer, so each step waits for the shell's next prompt before it runs a
# command, lest a late prompt take the command's message down unseen.
write_numbered_prompt_rc inner.rc
printf '#!/bin/sh\nexec bash --rcfile %s/inner.rc --noprofile\n' "$work" > shell.sh
chmod +x shell.sh
start_pane "bash --norc --noprofile"
run_in_shell "SHELL=$work/shell.sh $exe"

wait_for "Type ESCape for Menu"
wait_for "ready-1 >"
keys "echo shell-\$((6*7))" Enter
wait_for "shell-42"
wait_for "ready-2 >"

command "?"
wait_for "Full Duplex"
wait_for "300 baud"
keys Escape

command b
wait_for "300 baud   300, 1200, 2400, 9600, CR]"
keys 4800
wait_for "CR] 4800"
keys Enter
# Refused: the question is asked again with an empty answer.
deadline=$((SECONDS + 20))
until screen=$(pane) &&
    grep -qF "300 baud   300, 1200, 2400, 9600, CR]" <<<"$screen" &&
    ! grep -qF "CR] 4800" <<<"$screen"; do
  grep -qF "4800 baud" <<<"$screen" && fail "4800 was taken"
  [ $SECONDS -lt $deadline ] || fail "4800 was not refused"
  sleep 0.2
done
keys 9600 Enter
wait_for "9600 baud"

command c
wait_for "File to put text in:"
keys cap.log Enter
wait_for "Now saving text in CAP.LOG"
keys "echo captured-\$((6*7))" Enter
wait_for "captured-42"
wait_for "ready-3 >"
command s
wait_for "Text collection stopped"

command q
expect_exit_restored 0
[ -f CAP.LOG ] || fail "no capture file"
grep -q "captured-42" CAP.LOG || fail "capture file lacks the shell output: $(cat -v CAP.LOG)"
echo "tmux session of $(basename "$exe"): ok"
