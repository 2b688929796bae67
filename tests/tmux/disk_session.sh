#!/usr/bin/env bash
# The disk commands on real host files, driven in tmux as a person would:
# a listing of 20 files and more with dates set by touch, its scrolling,
# pause, escape, totals and estimates; two drives in one answer; type,
# delete and rename.
set -euo pipefail
exe=$(realpath "$1")
work=$(mktemp -d)
server="corvane-disk-$$"
. "$(dirname "$0")/tmux_lib.sh"
trap tmux_cleanup EXIT

mkdir -p "$work/c/SUB" "$work/c/LIST/ZDIR" "$work/a" "$work/b"
cd "$work/c"
for i in $(seq -w 1 20); do
  head -c $((10#$i * 100)) /dev/zero | tr '\0' 'x' > "LIST/f$i.txt"
  touch -t "1986031${i: -1}1430" "LIST/f$i.txt"
done
: > LIST/zero.dat
echo 1980 > LIST/y1980.txt
touch -t 198001011205 LIST/y1980.txt
echo "on a" > "$work/a/ONLYA.TXT"
echo "on b" > "$work/b/ONLYB.TXT"
printf 'first line\r\nsecond line\r\n\tindented\r\n%s\r\nlast line without a line feed' \
  "$(printf 'L%.0s' $(seq 1 200))" > view.txt
head -c 100 /dev/zero > one.bak
head -c 100 /dev/zero > two.bak
head -c 200 /dev/zero > three.bak
mkdir ro && head -c 10 /dev/zero > ro/locked.bak && chmod a-w ro/locked.bak
echo old > old.txt
echo other > other.txt

# Bytes from the line take a message box down, so the shell's prompt must
# be on the screen before the first command: arriving later, it could take
# that command's message down before it was seen.
printf '%s\n' 'PS1="line-ready> "' > "$work/inner.rc"
start_pane "bash --norc --noprofile"
keys "$exe --drive=A:$work/a --drive=B:$work/b --com1=exec:'bash --rcfile $work/inner.rc --noprofile'; echo exit=\$? > $work/exit.txt" Enter
wait_for "Type ESCape for Menu"
wait_for "line-ready>"

# The baud rate sets the estimates: 9600 bit/s.
command b
wait_for "300, 1200, 2400, 9600, CR]"
keys 9600 Enter
wait_for "9600 baud"

# 25 entries: ".", "..", f01 to f20, y1980.txt, ZDIR, zero.dat; the area
# keeps the newest 13.
command y
wait_for "Files? [CR for all]:"
keys list Enter
wait_for "Type ESCape to continue:"
expect_not_shown " f10.txt"
expect_shown " f11.txt           1100 11 Mar 86, 02:30p   00:03"
expect_shown " f20.txt           2000 10 Mar 86, 02:30p   00:07"
expect_shown " y1980.txt            5  1 Jan 80, 12:05a   00:01"
expect_shown " ZDIR           <Directory>"
expect_shown " zero.dat             0 "
expect_shown "    1 minutes 16 seconds for 25 files, 21005 bytes at 9600 baud"
keys Escape
wait_gone "Type ESCape to continue:"

# Space pauses at the next entry, escape then ends the listing with the
# totals of what was listed.
command y
wait_for "Files? [CR for all]:"
keys list Enter Space
wait_for "*Pause*"
expect_shown " .              <Directory>"
keys Escape
wait_for "Type ESCape to continue:"
expect_shown "for 1 files, 0 bytes at 9600 baud"
keys Escape

# Two drives in one answer.
command y
wait_for "Files? [CR for all]:"
keys "a: b:" Enter
wait_for "Type ESCape to continue:"
expect_shown " onlya.txt            5"
expect_shown " onlyb.txt            5"
expect_shown "for 2 files, 10 bytes"
keys Escape

# Type: CR LF lines once each, the tab to column 8, a 200-character line cut
# at 76 with its rest from character 132 on the next row, the last line.
command w
wait_for "File to Type:"
keys view.txt Enter
wait_for "Type ESCape to continue:"
expect_shown " first line"
expect_shown " second line"
expect_shown "║          indented"
expect_shown "$(printf 'L%.0s' $(seq 1 76))║"
expect_shown " $(printf 'L%.0s' $(seq 132 200)) "
expect_shown " last line without a line feed"
keys Escape

# Delete: one match, two matches, a read-only file refused.
command k
wait_for "File(s) to delete:"
keys "one.bak" Enter
wait_for "Deleted one.bak, 100 bytes"
command k
wait_for "File(s) to delete:"
keys "*.BAK" Enter
wait_for "Deleted 2 files (*.BAK), total of 300 bytes"
[ ! -e two.bak ] && [ ! -e three.bak ] || fail "the .bak files are still there"
command k
wait_for "File(s) to delete:"
keys 'ro\*.bak' Enter
wait_for 'No file(s) matching ro\*.bak found'
[ -e ro/locked.bak ] || fail "the read-only file was deleted"

# Rename in one answer, in two, and onto an existing name.
command u
wait_for "File to rename, and new name:"
keys "old.txt new.txt" Enter
wait_for "old.txt now named new.txt"
command u
wait_for "File to rename, and new name:"
keys "new.txt" Enter
wait_for "Rename new.txt to:"
keys 'sub\moved.txt' Enter
wait_for 'new.txt now named sub\moved.txt'
[ "$(cat SUB/MOVED.TXT)" = old ] || fail "SUB/MOVED.TXT does not hold the old file"
command u
wait_for "File to rename, and new name:"
keys "other.txt sub\\moved.txt" Enter
wait_for 'Cannot rename other.txt to sub\moved.txt'
[ "$(cat other.txt)" = other ] || fail "other.txt changed"

command q
expect_exit 0 "$work/exit.txt"
echo "tmux disk session: ok"
