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
. "$(dirname "$0")/tmux_lib.sh"
trap tmux_cleanup EXIT
cd "$work"

# The shell on the line numbers its prompts. Every byte received while a
# message box is up brings its take-down closer (sixteen take it at once),
# so each step waits for the shell's prompt to be on the screen before it
# opens the menu: a prompt still on its way would arrive while a command
# runs and take the command's message down before it could be seen.
write_numbered_prompt_rc inner.rc
start_pane "bash --norc --noprofile"
run_in_shell "$exe --com1=exec:'bash --rcfile inner.rc --noprofile'"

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
command b
wait_for "300 baud   300, 1200, 2400, 9600, CR]"
keys 9600 Enter
wait_for "9600 baud"

command c
wait_for "File to put text in:"
keys cap.log Enter
wait_for "Now saving text in CAP.LOG"

keys "echo captured-\$((6*7))" Enter
wait_for "captured-42"
wait_for "ready-2 >"

command s
wait_for "Text collection stopped"

command q
# "Returning to DOS" is on the screen only for a moment before the
# terminal is handed back; the exit code tells that the program quit.
expect_exit_restored 0
[ -f CAP.LOG ] || fail "no capture file"
grep -q "captured-42" CAP.LOG || fail "capture file lacks the shell output: $(cat -v CAP.LOG)"
echo "tmux menu session: ok"
