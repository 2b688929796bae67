#!/usr/bin/env bash
# The far end vanishes in the middle of a transfer, real clock, at 38400
# bit/s: XMODEM-CRC receive from sx and send to rx, Kermit receive and send,
# and a text download. Each case runs twice: on an exec line whose far
# program is killed (SIGKILL) while the line's command goes on and is a
# shell again afterwards, and on a TCP line whose server goes away (its
# only program killed, so the connection closes).
#
# The XMODEM receive ends by itself once its time-outs have run out (about
# 30 s). The user gives up the XMODEM send 20 s into its wait for an
# answer, and both Kermit transfers after 40 s, past their first 30 s
# time-out, so that they send to the line the far end has left (a packet
# sent again): the escape key, and no to "Keep trying?", the question that
# tries run out also end in (their own ending, 100 reads of a second and 20
# tries of 30 s, runs on the fast clock in the program tests). The text download goes on until the user stops it. The file
# received so far must stay, the line's shell must answer a fresh command
# (exec), the menu must answer, and Q must end the program with 0. The
# cases run side by side; the whole run takes about a minute.
#
# usage: peer_vanishes.sh CORVANE_PC CORVANE_PATCH
set -euo pipefail
exe=$(realpath "$1")
patch_tool=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/session.sh"
require_tools lrzsz sx rx
require_tools ckermit kermit
require_tools gkermit gkermit
make_work_dir finish_session

files="$work/files"
mkdir -p "$files"
python3 - "$files" <<'PY'
import os, random, sys
d = sys.argv[1]
random.seed(13)
# Long enough that no transfer ends before its peer is killed.
open(os.path.join(d, 'BIG.BIN'), 'wb').write(random.randbytes(300000))
# The text a host shows before it goes: it stops in the middle of a line.
lines = b''.join(b'line %05d of the text the host shows\r\n' % i for i in range(400))
open(os.path.join(d, 'SHOWN.TXT'), 'wb').write(lines + b'LAST WORDS OF THE HOST, cut sh')
PY

# What stays on an exec line once its far program is gone: it takes in
# what still comes (the transfer's last bytes, its tries) until the user
# types "shell please", then is a shell again. Were it a shell at once, its
# echo of the program's own packets would end a Kermit transfer before its
# time-outs.
cat >"$work/shell_after.sh" <<'SH'
python3 -c '
import os, termios, tty
tty.setraw(0)
seen = b""
while b"shell please" not in seen:
    data = os.read(0, 4096)
    if not data:
        raise SystemExit(1)
    seen = seen[-16:] + data
termios.tcflush(0, termios.TCIFLUSH)'
stty sane
echo "a shell again"
PS1="$ " exec sh -i
SH

patched() {  # NAME PATCHES... -> path of a patched copy
  local program="$work/$1"; shift
  cp "$exe" "$program"
  "$patch_tool" "$program" baud_rate=38400 "$@" >/dev/null
  echo "$program"
}
xmodem=$(patched corvane_xmodem transfer_mode=3 use_crc=1)
kermit=$(patched corvane_kermit transfer_mode=5 parity=0)
ascii=$(patched corvane_ascii transfer_mode=4)

size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }

# Kills the far program (its pid in $1) once file $2 holds 8 KiB; writes
# the size it saw then to $3, and the time to $3.time.
kill_when_grown() {
  until [ "$(size_of "$2")" -ge 8192 ]; do sleep 0.1; done
  size_of "$2" >"$3"
  kill -KILL "$(cat "$1")"
  date +%s >"$3.time"
}

# One case, in $work/$name:
#   vanish NAME LINE PROGRAM KEY PROMPT ANSWER FAR_COMMAND WATCHED ENDING...
# LINE is exec or tcp; FAR_COMMAND is the far program (shell text, run in
# $work/$name/far); WATCHED is the file whose growth to 8 KiB has it
# killed ("" when it goes by itself); ENDING is key-script lines from the
# moment the answer is typed until the transfer has ended. The result goes
# to $work/$name.result.
vanish() {
  local name=$1 line=$2 program=$3 key=$4 prompt=$5 answer=$6 far_command=$7 watched=$8
  shift 8
  local case_dir="$work/$name"
  mkdir -p "$case_dir/drive" "$case_dir/far"
  [ "$key" != t ] || cp "$files/BIG.BIN" "$case_dir/drive/"
  printf 'cd %s\necho $$ >%s\n%s\n' "$case_dir/far" "$case_dir/far.pid" "$far_command" \
      >"$case_dir/far.sh"
  local fresh_command="" server=0
  if [ "$line" = exec ]; then
    line="exec:sh $case_dir/far.sh; sh $work/shell_after.sh"
    fresh_command='type shell please\r
wait-for "a shell again" 30
type echo fresh-$((6*7))\r
wait-for "fresh-42" 30'
  else
    python3 "$here/telnet_peer.py" inetd sh "$case_dir/far.sh" >"$case_dir/port" 2>"$case_dir/server.log" &
    server=$!
    local tries=0
    until [ -s "$case_dir/port" ]; do
      tries=$((tries + 1))
      [ $tries -lt 400 ] || { echo "FAIL: $name: the server did not start" >"$work/$name.result"; return; }
      sleep 0.05
    done
    line="tcp:127.0.0.1:$(head -n 1 "$case_dir/port")"
  fi
  local watcher=0
  if [ -n "$watched" ]; then
    (until [ -s "$case_dir/far.pid" ]; do sleep 0.05; done
     kill_when_grown "$case_dir/far.pid" "$case_dir/$watched" "$case_dir/seen") &
    watcher=$!
  fi
  {
    echo 'wait-for "Type ESCape for Menu" 20'
    echo 'key Esc'
    echo 'wait 0.3'
    echo "type $key"
    echo "wait-for \"$prompt\" 20"
    echo "type $answer\\r"
    printf '%s\n' "$@"
    echo 'wait 2'
    [ -z "$fresh_command" ] || echo "$fresh_command"
    echo 'key Esc'
    echo 'wait-for "Command:" 20'
    echo 'type q'
    # Only the program's own end stops the run before this fails it.
    echo 'wait-for "the program did not end" 30'
  } >"$case_dir/keys"
  local code=0
  (cd "$case_dir/drive" && timeout 300 "$program" --headless --keys="$case_dir/keys" \
      --dump="$case_dir/screen" --com1="$line" >"$case_dir/log" 2>&1) || code=$?
  local result="ok: $name: the transfer ended and the program quit"
  [ ! -s "$case_dir/seen.time" ] ||
    result="$result $(($(date +%s) - $(cat "$case_dir/seen.time"))) s after the far end was killed"
  [ "$code" -eq 0 ] ||
    result="FAIL: $name: the run ended with $code: $(tail -n 2 "$case_dir/log" | tr '\n' ' ')"
  [ -n "$watched" ] && [ ! -s "$case_dir/seen" ] && result="FAIL: $name: $watched never reached 8 KiB"
  # A peer that never got that far is ended here.
  for pid in $watcher $server; do
    [ "$pid" -eq 0 ] || { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
  done
  echo "$result" >"$work/$name.result"
}

# The file received in $1 must be the start of $2, at least as long as it
# was when the far end was killed ($3).
kept() {
  local got=$1 sent=$2 seen size
  seen=$(cat "$3" 2>/dev/null || echo 8192)
  size=$(size_of "$got")
  [ "$size" -ge "$seen" ] && cmp -s -n "$size" "$got" "$sent" ||
    echo "FAIL: $got holds $size bytes, not the start of what was sent ($seen seen)"
}

# Each case in the background; what the shell has to say of the processes
# it reaps goes with the case.
start() { vanish "$@" 2>"$work/$1.stderr" & }

keep_trying_no() {  # the question once the tries are used up, then the message
  echo "wait-for \"Keep trying?\" $1"
  echo 'type n'
  [ -z "${2:-}" ] || echo "wait-for \"$2\" 30"
}

for line in exec tcp; do
  # C-Kermit wants a terminal; G-Kermit takes the socket as it is.
  if [ "$line" = exec ]; then
    kermit_send="kermit -Y -H -i -q -e 94 -v 1 -s"; kermit_receive="kermit -Y -H -i -q -e 94 -v 1 -r"
  else
    kermit_send="gkermit -i -q -S -e 94 -s"; kermit_receive="gkermit -i -q -S -e 94 -r"
  fi
  start "xmodem-receive-$line" $line "$xmodem" r "File to receive:" got.bin \
      "exec sx $files/BIG.BIN" drive/GOT.BIN "$(keep_trying_no 120)"
  # The 8 KiB are there within 5 s; the sender waits for the answer to its
  # block a second at a time, and a no ends it without a message (the menu
  # that answers after it shows that it has ended).
  start "xmodem-send-$line" $line "$xmodem" t "File to send:" BIG.BIN \
      "stty raw -echo; exec rx -c out.bin" far/out.bin 'wait 20' 'key Esc' "$(keep_trying_no 20)"
  start "kermit-receive-$line" $line "$kermit" r "Disk or directory" "*" \
      "exec $kermit_send $files/BIG.BIN" drive/BIG.BIN 'wait 40' 'key Esc' \
      "$(keep_trying_no 20 "File Not Transferred")" 'wait-for "(incomplete, kept)" 5'
  start "kermit-send-$line" $line "$kermit" t "File(s) to send" BIG.BIN \
      "exec $kermit_receive" far/big.bin 'wait 40' 'key Esc' \
      "$(keep_trying_no 20 "File Not Transferred")"
  # Once the download has begun, the host shows its text and is gone: the
  # download goes on until the user stops it, and the file holds everything
  # shown.
  start "text-download-$line" $line "$ascii" r "File to save text in:" got.txt \
      "stty -opost 2>/dev/null; until [ -e ../drive/GOT.TXT ]; do sleep 0.1; done; cat $files/SHOWN.TXT; kill -KILL \$\$" "" \
      'wait-for "LAST WORDS OF THE HOST" 120' 'wait 2' 'key Esc' \
      'wait-for "Stop saving text?" 20' 'type y' 'wait-for "Stopped saving text" 20'
done
wait

failures=0
for line in exec tcp; do
  for name in xmodem-receive xmodem-send kermit-receive kermit-send text-download; do
    result=$(cat "$work/$name-$line.result" 2>/dev/null || echo "FAIL: $name-$line: no result")
    case $name in
      xmodem-receive) problem=$(kept "$work/$name-$line/drive/GOT.BIN" "$files/BIG.BIN" "$work/$name-$line/seen") ;;
      kermit-receive) problem=$(kept "$work/$name-$line/drive/BIG.BIN" "$files/BIG.BIN" "$work/$name-$line/seen") ;;
      text-download) problem=$(cmp -s -n "$(size_of "$files/SHOWN.TXT")" "$work/$name-$line/drive/GOT.TXT" "$files/SHOWN.TXT" ||
                               echo "FAIL: GOT.TXT does not hold all the host showed") ;;
      *) problem="" ;;
    esac
    [ -z "$problem" ] || result="$problem ($result)"
    echo "$result"
    case $result in ok:*) ;; *) failures=$((failures + 1)) ;; esac
  done
done
[ "$failures" -eq 0 ] || { echo "$failures cases failed" >&2; exit 1; }
echo "far ends that vanish: ok"
