#!/usr/bin/env bash
# corvane_dec on a DOS without the communications control call, in tmux as
# a person would start it: the program says it needs DOS 2.05, ends with
# exit code 1, and the host terminal's settings come back.
set -euo pipefail
exe=$(realpath "$1")
work=$(mktemp -d)
server="corvane-test-$$"
. "$(dirname "$0")/tmux_lib.sh"
trap tmux_cleanup EXIT
cd "$work"

start_pane "bash --norc --noprofile"
run_in_shell "$exe --com1=loop --dos-without-ioctl 2> said.txt"
expect_exit_restored 1
# The message runs on from the banner's last row into the next.
tr -d '\n' < said.txt | grep -qF "Requires MS-DOS version 2.05 or later ... sorry." ||
  fail "no message: $(cat said.txt)"
echo "DOS without the control call: ok"
