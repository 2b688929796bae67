#!/usr/bin/env bash
# Termination signals on a real headless corvane in the real clock. In
# terminal mode the run ends the way the user's quit does: the conversation
# capture holds the text and "Returning to DOS" is on the screen. Inside a
# transfer the run first ends the transfer as its user would, keeping what
# was received, and then quits the same way. Every such run exits with
# 128 + the signal's number.
#
# usage: stop_signals.sh CORVANE_PC CORVANE_PATCH
set -uo pipefail
exe=$(realpath "$1")
patch_tool=$(realpath "$2")
sender="python3 $(realpath "$(dirname "$0")")/kermit_sender.py"
work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Waits (at most 60 s) until file $1 exists (and holds $2, when given).
wait_for_file() {
  local deadline=$((SECONDS + 60))
  until [ -f "$1" ] && { [ -z "${2:-}" ] || grep -qF -- "$2" "$1"; }; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

# Waits (at most 60 s) for the program to end; sets code to its exit code,
# or 255 when it had to be killed.
wait_for_exit() {
  local deadline=$((SECONDS + 60))
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null && echo "the program had to be killed" >&2
  wait "$pid"
  code=$?
  pid=""
}

# Capture on, some shell output captured, then the shell makes a file to
# say so; the script waits on.
cat > "$work/capture.keys" <<'EOF'
wait-for "Type ESCape for Menu" 30
key Esc
wait-for "Command:" 10
type c
wait-for "File to put text in:" 10
type cap.log\r
wait-for "Now saving text in CAP.LOG" 10
type echo captured-$((6*7))\r
wait-for "captured-42" 10
type touch ready\r
wait 600
EOF

for signal in TERM HUP INT; do
  dir="$work/terminal-$signal"
  mkdir -p "$dir"
  (cd "$dir" && exec "$exe" --headless --keys="$work/capture.keys" --dump=screen.txt \
     --com1=exec:'bash --norc --noprofile' 2>stderr.txt) &
  pid=$!
  if ! wait_for_file "$dir/ready"; then
    fail "SIG$signal in terminal mode: the session never got going: $(cat "$dir/stderr.txt")"
    continue
  fi
  kill -"$signal" "$pid"
  wait_for_exit
  expected=$((128 + $(kill -l "$signal")))
  [ "$code" -eq "$expected" ] || fail "SIG$signal in terminal mode: exit $code, not $expected"
  grep -q "captured-42" "$dir/CAP.LOG" 2>/dev/null ||
    fail "SIG$signal in terminal mode: the capture file lacks the text: $(cat -v "$dir/CAP.LOG" 2>&1)"
  grep -q "Returning to DOS" "$dir/screen.txt" ||
    fail "SIG$signal in terminal mode: did not return to DOS: $(cat "$dir/screen.txt")"
done

# A patched copy of the program for the transfers, and a headless run of it
# started in directory $1 with key script $2 and line $3.
program="$work/corvane_transfer"
cp "$exe" "$program"
start_transfer() {
  mkdir -p "$1"
  (cd "$1" && exec "$program" --headless --keys="$2" --dump=screen.txt --com1=exec-raw:"$3" \
     2>stderr.txt) &
  pid=$!
}

# Inside an XMODEM receive on a silent line (the line shows the receiver's
# first "C"): the transfer is aborted and the program quits, well within
# the grace.
"$patch_tool" "$program" transfer_mode=3 use_crc=1 baud_rate=9600 >/dev/null
cat > "$work/receive.keys" <<'EOF'
wait-for "Type ESCape for Menu" 30
key Esc
wait-for "Command:" 10
type r
wait-for "File to receive:" 10
type got.bin\r
wait 600
EOF
dir="$work/xmodem"
start_transfer "$dir" "$work/receive.keys" 'cat > line.txt'
if wait_for_file "$dir/line.txt" "C"; then
  kill -TERM "$pid"
  wait_for_exit
  [ "$code" -eq 143 ] || fail "SIGTERM inside an XMODEM receive: exit $code, not 143"
  grep -q "Returning to DOS" "$dir/screen.txt" ||
    fail "SIGTERM inside an XMODEM receive: switched off instead of quit: $(cat "$dir/screen.txt")"
  [ -f "$dir/GOT.BIN" ] || fail "SIGTERM inside an XMODEM receive: no GOT.BIN"
else
  fail "the XMODEM receive never started: $(cat "$dir/stderr.txt")"
fi

# Inside a Kermit receive whose sender falls silent once its 12 bytes of
# data are acknowledged: the 12 bytes are on disk after the signal.
"$patch_tool" "$program" transfer_mode=5 baud_rate=9600 >/dev/null
cat > "$work/kermit.keys" <<'EOF'
wait-for "Type ESCape for Menu" 30
key Esc
wait-for "Command:" 10
type r
wait-for "or * for default:" 10
type *\r
wait 600
EOF
dir="$work/kermit"
start_transfer "$dir" "$work/kermit.keys" "$sender one.txt 'twelve bytes' acknowledged"
if wait_for_file "$dir/acknowledged"; then
  kill -HUP "$pid"
  wait_for_exit
  [ "$code" -eq 129 ] || fail "SIGHUP inside a Kermit receive: exit $code, not 129"
  saved=$(cat "$dir/ONE.TXT" 2>&1)
  [ "$saved" = "twelve bytes" ] ||
    fail "SIGHUP inside a Kermit receive: ONE.TXT holds \"$saved\", not the 12 acknowledged bytes"
  grep -q "Returning to DOS" "$dir/screen.txt" ||
    fail "SIGHUP inside a Kermit receive: switched off instead of quit: $(cat "$dir/screen.txt")"
else
  fail "the Kermit receive never got its data acknowledged: $(cat "$dir/stderr.txt")"
fi

[ "$failures" -eq 0 ] && echo "stop signals: ok"
exit "$failures"
