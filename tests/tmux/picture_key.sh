#!/usr/bin/env bash
# The picture key in tmux as a person presses it: Shift with the host key
# writes BUILD-1.png, then BUILD-2.png, pictures of the screen of that
# moment (the menu's frame in the first, the status list in the second:
# the two differ), and the program runs on until the host key ends it.
set -euo pipefail
exe=$(realpath "$1")
work=$(mktemp -d)
server="corvane-test-$$"
. "$(dirname "$0")/tmux_lib.sh"
trap tmux_cleanup EXIT
cd "$work"
name=$(basename "$exe")

start_pane "bash --norc --noprofile"
run_in_shell "$exe --com1=loop"
wait_for "Type ESCape for Menu"
keys S-F12
wait_for_file "$name-1.png" 10
command "?"
wait_for "Command Key is"
keys S-F12
wait_for_file "$name-2.png" 10
keys Escape
keys F12
expect_exit_restored 0
/usr/bin/python3 - "$name-1.png" "$name-2.png" <<'PY' || fail "the pictures"
import png, sys
first, second = ([bytes(r) for r in png.Reader(filename=f).asRGB8()[2]] for f in sys.argv[1:])
assert len(first) == 400 and len(first[0]) == 640 * 3, "not 80 x 25 cells of 8 x 16"
assert first != second, "the two pictures are the same"
# Some of the menu's frame is lit in the top left cell.
assert any(row[:24] != bytes(24) for row in first[:16]), "the top left cell is dark"
PY
echo "picture key: ok"
