#!/usr/bin/env bash
# The text transfers against real hosts in the real clock, driven in tmux as
# a person would:
#  - upload of a 200-line file to `cat > got.txt` on a shell, ended with
#    Ctrl-D; the host's file holds the lines as sent;
#  - upload to a host that echoes nothing (a raw line into a file);
#  - download of a text file shown by `cat` at 9600 bit/s, byte for byte;
#  - download from a host that logs the XOFF and XON it receives: each 512
#    bytes written between the two;
#  - download onto a full drive: "Disk full, text lost", the start kept.
#   text_session.sh CORVANE_PC [DOWNLOAD_BYTES]   (default 100 KB)
set -euo pipefail
exe=$(realpath "$1")
download_bytes=${2:-102400}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server="corvane-text-$$"
. "$here/tmux_lib.sh"
trap tmux_cleanup EXIT
cd "$work"

start_pane "bash --norc --noprofile"
keys "cd $work" Enter

# Runs corvane_pc in the pane on COM1 line $1 (more options after it), at
# 9600 bit/s in the ASCII transfer mode. With `greeting` set, that is what
# the line says first; it must be on the screen before the first command
# (see write_numbered_prompt_rc).
corvane() {
  rm -f exit.txt
  keys "clear; $exe $*; echo exit=\$? > exit.txt" Enter
  wait_for "Type ESCape for Menu"
  [ -z "${greeting:-}" ] || wait_for "$greeting"
  command b
  wait_for "300, 1200, 2400, 9600, CR]"
  keys 9600 Enter
  wait_for "9600 baud"
  command n
  wait_for "A)scii"
  keys a Enter
  wait_for "ASCII"
}

quit_corvane() {
  command q
  expect_exit 0
}

# Waits (at most $3 seconds) until file $1 holds $2 bytes or more.
wait_size() {
  local deadline=$((SECONDS + $3))
  until [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -ge "$2" ]; do
    [ $SECONDS -lt $deadline ] || fail "$1 never reached $2 bytes"
    sleep 0.5
  done
}

stop_download() {
  keys Escape
  wait_for "Stop saving text? [y,n]"
  keys y
  wait_for "Stopped saving text"
}

# Waits (at most $2 seconds) until file $1 equals file $3.
wait_file_equals() {
  local deadline=$((SECONDS + $2))
  until cmp -s "$1" "$3"; do
    [ $SECONDS -lt $deadline ] || fail "$1 differs from $3: $(cmp "$1" "$3" 2>&1 | head -1)"
    sleep 0.5
  done
}

# ---- Upload to `cat > got.txt` ------------------------------------------
python3 - <<'PY'
lines = ['line %03d of the upload%s' % (i, '\tand a tab' if i % 7 == 0 else '')
         for i in range(1, 201)]
lines[49] = lines[99] = ''
open('UP.TXT', 'wb').write(''.join(l + '\r\n' for l in lines).encode())
# The LFs stay home; each CR reaches cat as a line end, and an empty line
# goes as a space.
open('expected_up.txt', 'wb').write(''.join((l or ' ') + '\n' for l in lines).encode())
PY
write_numbered_prompt_rc inner.rc
greeting="ready-1 >" corvane "--com1=exec:'bash --rcfile $work/inner.rc --noprofile'"
# The shell has taken its command line, and given the line back to the
# terminal's own line editing, once the command's output shows: the text
# that follows reaches cat as lines, however long cat takes to start.
keys "cd $work && printf 'cat %s\\n' \$((6 * 7)) && cat > got.txt" Enter
wait_for "cat 42"
command t
wait_for "Text file to send:"
keys up.txt Enter
wait_for "Text File: UP.TXT" 120
expect_shown "Complete"
keys C-d
wait_file_equals got.txt 20 expected_up.txt
quit_corvane

# ---- Upload to a host that echoes nothing --------------------------------
printf 'one two\r\nthree\r\n' > QUIET.TXT
corvane "--com1=exec-raw:'cat > raw.txt'"
command t
wait_for "Text file to send:"
started=$(date +%s%N)
keys quiet.txt Enter
wait_for "Text File: QUIET.TXT" 60
took_ms=$(( ($(date +%s%N) - started) / 1000000 ))
# 12 characters wait at least 100 ms for an echo and 100 ms more; the two
# line ends wait out their quiet time of 200 ms and more.
[ "$took_ms" -ge 2800 ] || fail "the upload did not wait for the echo: $took_ms ms"
# Start-up's NUL on the line comes first.
printf '\0one two\rthree\r' > expected_raw.txt
wait_file_equals raw.txt 10 expected_raw.txt
quit_corvane

# ---- Download of a file shown by cat --------------------------------------
# The text ends in a line of its own, without a line end: once the screen
# shows that line, every byte of the text has been taken into the download.
# Bytes still on their way when the download is stopped are not saved.
big_end="the end of the download"
flow_end="the end of the flow"
python3 - "$download_bytes" "$big_end" <<'PY'
import sys
size, end = int(sys.argv[1]), sys.argv[2]
text, n = [], 0
while n < size:
    line = 'text download line %06d, shown by cat on the host\n' % n
    text.append(line)
    n += len(line)
data = ''.join(text)[:size - len(end) - 1] + '\n' + end
open('big.txt', 'w').write(data)
open('expected_big.txt', 'w', newline='').write(data.replace('\n', '\r\n'))
PY
rm -f go
corvane "--com1=exec:'while [ ! -e go ]; do sleep 0.1; done; cat big.txt; sleep 600'"
command r
wait_for "File to save text in:"
keys got_big.txt Enter
touch go
# 10 bits a byte at 9600 bit/s, with room for a loaded machine; the rest
# of the last 512 bytes is written when the download is stopped.
wait_size GOT_BIG.TXT $(( $(stat -c %s expected_big.txt) / 512 * 512 )) $((download_bytes / 960 * 3 + 30))
wait_for "$big_end" 60
stop_download
cmp GOT_BIG.TXT expected_big.txt || fail "the saved file differs"
quit_corvane

# ---- XOFF and XON on the line ----------------------------------------------
{ head -c $((20000 - ${#flow_end})) expected_big.txt; printf %s "$flow_end"; } > flow.txt
rm -f go
corvane "--com1=exec-raw:'python3 $here/flow_host.py flow.txt flow.log go'"
command r
wait_for "File to save text in:"
keys got_flow.txt Enter
touch go
wait_size GOT_FLOW.TXT $((20000 / 512 * 512)) 90
wait_for "$flow_end" 60
stop_download
cmp GOT_FLOW.TXT flow.txt || fail "the flow-controlled download differs"
quit_corvane
python3 - <<'PY' || fail "flow control: $(cat flow.log | tr '\n' ' ')"
events = [l.split() for l in open('flow.log')]
writes = 20000 // 512
# Every write: XOFF sent after another 512 bytes had arrived, then XON;
# the stop question adds one more pair.
assert [e[0] for e in events] == ['XOFF', 'XON'] * (writes + 1), events
for k in range(writes):
    assert int(events[2 * k][1]) >= 512 * (k + 1), (k, events[2 * k])
PY

# ---- A full drive ---------------------------------------------------------
mkdir small
# 8 KB hold 16 writes of 512 bytes; the host says no more than the 17th
# write's bytes, so no traffic takes the closing box down.
head -c 8704 expected_big.txt > small.txt
rm -f go
corvane "--drive=C:$work/small,8K" \
  "--com1=exec-raw:'while [ ! -e go ]; do sleep 0.1; done; cat small.txt; sleep 600'"
command r
wait_for "File to save text in:"
keys full.txt Enter
touch go
wait_for "Disk full, text lost" 90
expect_shown "File: FULL.TXT"
saved=$(stat -c %s small/FULL.TXT)
[ "$saved" -gt 4096 ] && [ "$saved" -le 8192 ] || fail "saved $saved bytes"
cmp -n "$saved" small/FULL.TXT small.txt || fail "what was written is not the start of the text"
quit_corvane

echo "tmux text session: ok"
