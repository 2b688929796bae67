#!/usr/bin/env bash
# top, nano and man on corvane_pc's default kind of line (exec:, with the
# program's own TERM and LC_ALL=C), driven inside tmux as a person would,
# from a user whose locale is UTF-8: each draws its screen where it
# belongs, with no stray glyphs from sequences the emulation does not have
# (an SI after an attribute reset shows as ☼) and no mangled UTF-8.
#
# usage: full_screen_programs.sh CORVANE_PC
set -euo pipefail
exe=$(realpath "$1")
for tool in top nano man; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done
man -w bash >/dev/null 2>&1 || { echo "FAIL: the manual page of bash is not installed" >&2; exit 1; }
work=$(mktemp -d)
server="corvane-screens-$$"
. "$(dirname "$0")/tmux_lib.sh"
trap tmux_cleanup EXIT
cd "$work"

# Row $1 of the screen (0 is the top).
row() { pane | sed -n "$(($1 + 1))p"; }

# Row $1 must start with $2 (spaces included).
row_starts() {
  local got
  got=$(row "$1")
  [[ "$got" == "$2"* ]] || fail "row $1 is '$got', not '$2...'"
}

# Waits (at most 30 seconds) until the checks of function $1 pass on a
# screen that has stopped changing (the same at two readings half a second
# apart: the program has drawn all it had to draw), then runs them once
# more, so that a failure says what was wrong.
wait_settled() {
  local deadline=$((SECONDS + 30)) before="" now
  while :; do
    now=$(pane)
    [ "$now" = "$before" ] && ("$1") >/dev/null 2>&1 && break
    [ $SECONDS -lt $deadline ] || break
    before=$now
    sleep 0.5
  done
  "$1"
}

no_stray_glyphs() {
  ! pane | grep -q '[☼♫]' || fail "$1: stray glyphs of SO/SI"
  ! pane | grep -qF '(B' || fail "$1: a character set selection shown as text"
}

# The screen is exactly the pane: row r of the PC screen is pane line r.
tmux -L "$server" new-session -d -s corvane -x 80 -y 25 \
    "env LANG=C.UTF-8 LC_ALL=C.UTF-8 $exe --com1=exec:'bash --norc --noprofile'; sleep 30"
wait_for "Type ESCape for Menu"
# As shipped the line runs at 300 bit/s: a full screen would take a minute.
command b
wait_for "300 baud   300, 1200, 2400, 9600, CR]"
keys 9600 Enter
wait_for "9600 baud"
keys "PS1='ready> '" Enter
wait_for "ready>"
keys "echo \"[\$TERM \$LC_ALL]\"; clear" Enter
cleared() { [ "$(pane | grep -c .)" = 1 ] || fail "the screen is not clear"; row_starts 0 "ready>"; }
wait_settled cleared

keys "top -d 5" Enter
top_screen() {
  row_starts 0 "top - "
  row_starts 1 "Tasks:"
  row 6 | grep -q "PID USER" || fail "top's column heads are not on row 6"
}
wait_settled top_screen
no_stray_glyphs top
keys q
wait_for "ready>"

printf 'first line of the file\nsecond line\n' >note.txt
keys "clear; nano note.txt" Enter
nano_screen() {
  row 0 | grep -q "GNU nano" || fail "nano's title is not on row 0"
  row 0 | grep -q "note.txt" || fail "nano's title lacks the file name"
  row_starts 1 "first line of the file"
  row_starts 2 "second line"
  row 23 | grep -qF "^G Help" || fail "nano's first help row is not row 23"
  row 24 | grep -qF "^X Exit" || fail "nano's second help row is not row 24"
}
wait_settled nano_screen
no_stray_glyphs nano
keys C-x
wait_for "ready>"

keys "clear; man bash" Enter
man_screen() {
  row 0 | grep -Eq '^BASH\(1\) +General Commands Manual +BASH\(1\)$' || fail "man's heading is '$(row 0)'"
  pane | grep -qx "NAME" || fail "no NAME heading at column 0"
  pane | grep -qx "       bash - GNU Bourne-Again SHell" || fail "the NAME line is not in place"
  # A word broken at the end of a line takes an ASCII hyphen, and the line
  # keeps its width (a UTF-8 hyphen would be three characters here).
  pane | grep -qx "       commands read from the standard input or from a file.  Bash also incor-" ||
    fail "the hyphenated line is not plain ASCII in place"
}
wait_settled man_screen
no_stray_glyphs man
keys q
wait_for "ready>"
echo "full-screen programs: ok"
