#!/usr/bin/env bash
# The screen sizes of every build, as the far end of a line and the user's
# terminal meet them. A program on the far end is told the part of the
# screen the program uses: on an exec: line by its pty's size and LINES and
# COLUMNS, on a telnet: line by the window size the server is sent. The
# user's terminal must hold the machine's whole screen (the escape
# console's status line included), and nothing more.
#
# usage: screen_sizes.sh CORVANE_PC CORVANE_BIOS CORVANE_SANYO CORVANE_ANSI
#                        CORVANE_ESC CORVANE_DEC
set -euo pipefail
[ $# -eq 6 ] || { echo "usage: $0 PC BIOS SANYO ANSI ESC DEC" >&2; exit 2; }
here=$(cd "$(dirname "$0")/../interop" && pwd)
cli=$(cd "$(dirname "$0")" && pwd)
exes=()
for exe in "$@"; do exes+=("$(realpath "$exe")"); done
work=$(mktemp -d)
. "$here/telnet_peer.sh"
trap peer_cleanup EXIT
cd "$work"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

builds=(
  # build          executable  told: columns rows  terminal: columns rows
  "corvane_pc      ${exes[0]}  80 25  80 25"
  "corvane_bios    ${exes[1]}  80 25  80 25"
  "corvane_sanyo   ${exes[2]}  80 25  80 25"
  "corvane_ansi    ${exes[3]}  79 25  80 25"
  "corvane_esc     ${exes[4]}  80 24  80 25"
  "corvane_dec     ${exes[5]}  80 24  80 24"
)

# One build's checks, in a directory of its own; its failures are its exit
# status. The builds run side by side.
check_build() {
  local build exe columns rows term_columns term_rows code told expected full_row
  read -r build exe columns rows term_columns term_rows <<<"$1"
  work="$work/$build"
  mkdir -p "$work" && cd "$work"

  # exec: the command answers a typed line, so that its answer comes once
  # the program is up and showing what arrives; "end" marks its last byte.
  # A line as wide as the command is told fills one row of the screen.
  cat >exec.keys <<'KEYS'
wait-for "Type ESCape for Menu" 20
type go\r
wait-for "] end" 20
quit
KEYS
  code=0
  "$exe" --headless --keys=exec.keys --dump=exec.txt \
      --com1='exec:read answer; printf "%0${COLUMNS}d\n" 0
              echo "size [$(stty size)] env [$LINES $COLUMNS] end"; exec cat' \
      >exec.log 2>&1 || code=$?
  expected="size [$rows $columns] env [$rows $columns] end"
  full_row=$(printf "%0${columns}d" 0)
  if [ "$code" -ne 0 ] || ! grep -qF "$expected" exec.txt; then
    fail "$build on exec: (exit $code) wanted '$expected', got: $(grep -F 'size [' exec.txt || cat exec.log)"
  elif ! grep -qx "$full_row *" exec.txt || grep -qx '0\+ *' <(grep -x -A1 "$full_row *" exec.txt | tail -n 1); then
    fail "$build on exec: a line of $columns does not fill one row: $(grep -A1 '^0' exec.txt)"
  else
    echo "ok: $build gives an exec: command $columns x $rows"
  fi

  # telnet: the board asks for the window size; its answer to a typed line
  # comes after the size the program sent on being asked.
  start_peer board "$work/board.log"
  cat >telnet.keys <<'KEYS'
wait-for "Welcome to the test board" 20
type hi\r
wait-for "you typed: hi" 20
quit
KEYS
  code=0
  "$exe" --headless --keys=telnet.keys --dump=telnet.txt \
      --com1="telnet:127.0.0.1:$port" >telnet.log 2>&1 || code=$?
  stop_peer
  told=$(grep '^window ' "$work/board.log" || true)
  if [ "$code" -ne 0 ] || [ "$told" != "window $columns $rows" ]; then
    fail "$build on telnet: (exit $code) wanted 'window $columns $rows', got '$told': $(cat telnet.log)"
  else
    echo "ok: $build tells a telnet server $columns x $rows"
  fi

  # The user's terminal: the whole screen fits, one row or column fewer
  # does not.
  if ! python3 "$cli/screen_sizes_terminal.py" "$exe" "$term_columns" "$term_rows"; then
    fail "$build in a terminal of $term_columns x $term_rows"
  else
    echo "ok: $build runs in a terminal of $term_columns x $term_rows and no smaller"
  fi
  return "$failures"
}

pids=()
for row in "${builds[@]}"; do
  check_build "$row" >"$work/${row%% *}.out" 2>&1 &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failures=$((failures + 1))
  cat "$work/${builds[$i]%% *}.out"
done

[ "$failures" -eq 0 ] || { echo "screen_sizes: $failures failed" >&2; exit 1; }
echo "screen_sizes: ok"
