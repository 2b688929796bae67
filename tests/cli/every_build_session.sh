#!/usr/bin/env bash
# What a user does with the disk commands and the text transfers, on each
# of the six builds, the builds side by side, each run in a directory of
# its own. Headless on the fast clock with a loop-back plug on COM1:
#  - Y lists a directory of a few dated files, with its totals line;
#  - W types a file: CR LF lines, a tab, a long line cut at the window's
#    edge with its rest from character 132;
#  - K deletes one file, then two by a wildcard, and refuses a read-only
#    one; U renames in one answer and into a subdirectory in two;
#  - in the ASCII transfer mode (chosen in the menu), T sends a text file:
#    its line feeds stay home, an empty line goes as a space, Ctrl-Z ends
#    it, and each byte goes once the plug's echo is back; a capture file
#    holds what came back;
#  - R saves text into a file: what is typed comes back through the plug
#    into it, until the download is stopped.
# On the fast clock with a line whose command has ended, an upload waits
# out each byte's echo. On the real clock, R saves 2 KB from a host that
# logs the XOFF and XON around each 512-byte write.
# Then the host's files and the lines' traces are checked byte for byte.
#
# usage: every_build_session.sh CORVANE_PC CORVANE_BIOS CORVANE_ANSI \
#          CORVANE_ESC CORVANE_DEC CORVANE_SANYO
set -uo pipefail
[ $# -eq 6 ] || { echo "usage: $0 PC BIOS ANSI ESC DEC SANYO" >&2; exit 2; }
work=$(mktemp -d)
declare -A pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0

# Each build: its name, executable, the menu frame's side as it draws it,
# and how many characters of a long line its window shows.
builds=(
  "pc     $(realpath "$1") ║ 76"
  "bios   $(realpath "$2") ║ 76"
  "ansi   $(realpath "$3") ║ 75"
  "esc    $(realpath "$4") ║ 76"
  "dec    $(realpath "$5") │ 76"
  "sanyo  $(realpath "$6") ║ 76"
)

repeat() { printf "%${2}s" "" | tr ' ' "$1"; }

# The files a user finds in the working directory.
make_fixture() {
  mkdir -p LIST SUB ro
  printf 'abc\r\n' > LIST/a.txt
  head -c 1000 /dev/zero > LIST/b.dat
  : > LIST/zero.dat
  touch -t 198603141430 LIST/a.txt LIST/b.dat
  touch -t 198001011205 LIST/zero.dat
  printf 'first line\r\n\tindented\r\n%s\r\nlast line without a line feed' "$(repeat L 200)" > view.txt
  head -c 100 /dev/zero > one.bak
  head -c 100 /dev/zero > two.bak
  head -c 200 /dev/zero > three.bak
  head -c 10 /dev/zero > ro/locked.bak && chmod a-w ro/locked.bak
  echo old > old.txt
  echo second > second.txt
  printf 'up line one\r\n\r\n\tup three\xe9\r\nup four\r\n\x1anot sent\r\n' > UP.TXT
}

# The key script of one build; $1 is its frame's side, $2 its window's
# width for a typed line.
key_script() {
  local frame=$1 width=$2
  cat <<EOF
wait-for "Type ESCape for Menu"

# The listing: two directories and three files, the estimates at 300 baud.
key Esc
wait-for "Command:"
type y
wait-for "Files? [CR for all]:"
type list\\r
wait-for "Type ESCape to continue:"
wait-for " .              <Directory>" 1
wait-for " a.txt                5 14 Mar 86, 02:30p   00:01" 1
wait-for " b.dat             1000 14 Mar 86, 02:30p   00:36" 1
wait-for " zero.dat             0  1 Jan 80, 12:05a   00:01" 1
wait-for "    0 minutes 36 seconds for 5 files, 1005 bytes at 300 baud" 1
key Esc

key Esc
wait-for "Command:"
type w
wait-for "File to Type:"
type view.txt\\r
wait-for "Type ESCape to continue:"
wait-for "$frame  first line " 1
wait-for "$frame          indented " 1
wait-for "$frame  $(repeat L "$width")$frame" 1
wait-for "$frame  $(repeat L 69) " 1
wait-for "$frame  last line without a line feed " 1
key Esc

key Esc
wait-for "Command:"
type k
wait-for "File(s) to delete:"
type one.bak\\r
wait-for "Deleted one.bak, 100 bytes"
key Esc
wait-for "Command:"
type k
wait-for "File(s) to delete:"
type *.BAK\\r
wait-for "Deleted 2 files (*.BAK), total of 300 bytes"
key Esc
wait-for "Command:"
type k
wait-for "File(s) to delete:"
type ro\\\\*.bak\\r
wait-for "No file(s) matching ro\\\\*.bak found"

key Esc
wait-for "Command:"
type u
wait-for "File to rename, and new name:"
type old.txt new.txt\\r
wait-for "old.txt now named new.txt"
key Esc
wait-for "Command:"
type u
wait-for "File to rename, and new name:"
type second.txt\\r
wait-for "Rename second.txt to:"
type sub\\\\moved.txt\\r
wait-for "second.txt now named sub\\\\moved.txt"

# The ASCII transfer mode, then an upload into a capture file.
key Esc
wait-for "Command:"
type n
wait-for "A)scii"
type a\\r
wait-for "ASCII"
key Esc
wait-for "Command:"
type c
wait-for "File to put text in:"
type cap.txt\\r
wait-for "Now saving text in CAP.TXT"
key Esc
wait-for "Command:"
type t
wait-for "Text file to send:"
type up.txt\\r
wait-for "Text File: UP.TXT"
wait-for "Complete"
wait 1
key Esc
wait-for "Command:"
type s
wait-for "Text collection stopped"

# A download of what is typed.
key Esc
wait-for "Command:"
type r
wait-for "File to save text in:"
type down.txt\\r
wait 0.5
type typed into the download\\r
wait-for "typed into the download"
type and a second line\\r
wait-for "and a second line"
wait 0.5
key Esc
wait-for "Stop saving text? [y,n]"
type y
wait-for "Stopped saving text"
type not saved\\r
wait-for "not saved"

key Esc
wait-for "Command:"
type q
EOF
}

# The download from a host on a raw line on the real clock (the fast
# clock would not wait for it): 2 KB at 9600 bit/s, written 512 bytes at a
# time, each write between an XOFF and an XON that the host logs. The host
# starts once the download's file exists.
host_keys() {
  cat <<'EOF'
wait-for "Type ESCape for Menu"
key Esc
wait-for "Command:"
type b
wait-for "300, 1200, 2400, 9600, CR]"
type 9600\r
wait-for "9600 baud"
key Esc
wait-for "Command:"
type n
wait-for "A)scii"
type a\r
wait-for "ASCII"
key Esc
wait-for "Command:"
type r
wait-for "File to save text in:"
type host.txt\r
wait-for "the end of the host's text" 30
key Esc
wait-for "Stop saving text? [y,n]"
type y
wait-for "Stopped saving text"
# The host logs the XON before the quit hangs its line up.
wait 1
key Esc
wait-for "Command:"
type q
EOF
}
python3 - "$work/host.txt" <<'PY'
import sys
text = ''.join('line %02d of the host text, sent by a host that honours XOFF\r\n' % i
               for i in range(33)) + "the end of the host's text"
open(sys.argv[1], 'w', newline='').write(text)
PY
host_keys > "$work/host.keys"

# An upload to a line whose command has ended, so that nothing echoes:
# each byte waits out the wait for an echo and more.
cat > "$work/quiet.keys" <<'EOF'
wait-for "Type ESCape for Menu"
key Esc
wait-for "Command:"
type n
wait-for "A)scii"
type a\r
wait-for "ASCII"
key Esc
wait-for "Command:"
type t
wait-for "Text file to send:"
type quiet.txt\r
wait-for "Text File: QUIET.TXT"
wait-for "Complete"
key Esc
wait-for "Command:"
type q
EOF
flow_host="python3 $(realpath "$(dirname "$0")/../tmux/flow_host.py")"

# Starts run $1 of executable $2 in directory $work/$1 with key script $3,
# on COM1 line $4 and clock $5; the line's trace goes to line.trace.
start_run() {
  (cd "$work/$1" && exec "$2" --headless --clock="$5" --com1="$4" --keys="$3" \
     --dump=screen.txt --trace=line.trace >stdout.txt 2>stderr.txt) &
  pids[$1]=$!
}

for build in "${builds[@]}"; do
  read -r name exe frame width <<<"$build"
  mkdir -p "$work/$name" "$work/$name-host" "$work/$name-quiet"
  (cd "$work/$name" && make_fixture)
  printf 'one two\r\nthree\r\n' > "$work/$name-quiet/QUIET.TXT"
  key_script "$frame" "$width" > "$work/$name.keys"
  start_run "$name" "$exe" "$work/$name.keys" loop fast
  start_run "$name-host" "$exe" "$work/host.keys" \
    "exec-raw:$flow_host $work/host.txt flow.log HOST.TXT" real
  start_run "$name-quiet" "$exe" "$work/quiet.keys" exec-raw:true fast
done

fail() {
  echo "FAIL ($1): $2" >&2
  failures=$((failures + 1))
}

# Fails run $1 unless file $2 holds exactly the bytes $3 (printf format);
# both are shown as cat -A shows them.
# shellcheck disable=SC2059  # $3 is the format
expect_bytes() {
  cmp -s "$2" <(printf "$3") ||
    fail "$1" "$2 holds '$(cat -A "$2" 2>&1 | head -c 400)', not '$(printf "$3" | cat -A)'"
}

# Fails run $1 unless the first bytes it sent on its line (after the NUL
# that corvane_pc's start-up sends) are the hex bytes $2, each after the one before it by $3 to $4
# seconds of the machine's time.
expect_sent() {
  local sent
  sent=$(awk '$4 == "tx" { print $1, $5 }' line.trace | sed '1{/ 00$/d}' | head -n "$(wc -w <<<"$2")")
  [ "$(awk '{ print $2 }' <<<"$sent" | paste -sd ' ')" = "$2" ] ||
    fail "$1" "sent $(awk '{ print $2 }' <<<"$sent" | paste -sd ' '), not $2"
  awk -v min="$3" -v max="$4" 'NR > 1 && ($1 - t < min || $1 - t > max) { bad = 1 }
                                { t = $1 } END { exit bad }' <<<"$sent" ||
    fail "$1" "the bytes were not $3 to $4 s apart: $(paste -sd ' ' <<<"$sent")"
}

# Waits for run $1 to end; fails it, with its last screen, unless it ended
# with the program's quit, and then goes into its directory.
finish_run() {
  wait "${pids[$1]}"
  local code=$?
  unset "pids[$1]"
  cd "$work/$1" || return 1
  if [ "$code" -ne 0 ] || ! grep -q "Returning to DOS" screen.txt; then
    fail "$1" "exit $code: $(cat stderr.txt)"
    echo "--- $1's screen ---" >&2
    grep -v "^ *$" screen.txt >&2
    return 1
  fi
}

for build in "${builds[@]}"; do
  read -r name _ <<<"$build"
  if finish_run "$name"; then
    for gone in one.bak two.bak three.bak old.txt second.txt; do
      [ -z "$(find . -maxdepth 1 -iname "$gone")" ] || fail "$name" "$gone is still there"
    done
    [ -e ro/locked.bak ] || fail "$name" "the read-only file was deleted"
    expect_bytes "$name" NEW.TXT 'old\n'
    expect_bytes "$name" SUB/MOVED.TXT 'second\n'
    expect_bytes "$name" CAP.TXT 'up line one\r \r\tup three\xe9\rup four\r'
    expect_bytes "$name" DOWN.TXT 'typed into the download\rand a second line\r'
    # Each character of the upload's first line goes once its echo is
    # back, well before the wait without one (40 ms apart at 300 bit/s;
    # 70 on the Sanyo, whose 8251 shifts the echo in for a character time
    # after the plug has handed it over).
    expect_sent "$name" "75 70 20 6c 69 6e 65 20 6f 6e 65" 0 0.1
  fi
  if finish_run "$name-quiet"; then
    # Without an echo each byte waits out the wait for one and more.
    expect_sent "$name-quiet" "6f 6e 65 20 74 77 6f 0d 74 68 72 65 65 0d" 0.18 0.35
  fi
  if finish_run "$name-host"; then
    cmp -s HOST.TXT "$work/host.txt" ||
      fail "$name-host" "the saved text differs: $(cmp HOST.TXT "$work/host.txt" 2>&1)"
    # Three writes of 512 bytes, and the stop question with the rest: an
    # XOFF and an XON each.
    flow=$(tr '\n' ' ' < flow.log 2>&1)
    [[ "$flow" =~ ^(XOFF\ [0-9]+\ XON\ [0-9]+\ ){4}$ ]] ||
      fail "$name-host" "not four XOFF and XON pairs: $flow"
  fi
done

[ "$failures" -eq 0 ] && echo "every build's session: ok"
exit "$failures"
