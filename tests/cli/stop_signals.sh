#!/usr/bin/env bash
# Termination signals on a real headless corvane in the real clock. In
# terminal mode the run ends the way the user's quit does: the conversation
# capture holds the text and "Returning to DOS" is on the screen. Inside a
# transfer the run first ends the transfer as its user would, keeping what
# was received (an XMODEM receive on a silent line, a Kermit receive whose
# sender falls silent after 12 acknowledged bytes, a text download), and
# then quits the same way. Every such run exits with 128 + the signal's
# number. The runs go at the same time, each in a directory of its own.
#
# usage: stop_signals.sh CORVANE CORVANE_PATCH
set -uo pipefail
exe=$(realpath "$1")
patch_tool=$(realpath "$2")
sender="python3 $(realpath "$(dirname "$0")")/kermit_sender.py"
work=$(mktemp -d)
declare -A pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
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

# Starts program $2 headless in directory $work/$1 with key script $3 and
# COM1 line $4.
start_run() {
  mkdir -p "$work/$1"
  (cd "$work/$1" && exec "$2" --headless --keys="$3" --dump=screen.txt --com1="$4" \
     2>stderr.txt) &
  pids[$1]=$!
}

# Once run $1 has made file $2 (holding $3, when given), sends it signal $4
# and waits (at most 60 s) for it to end; code is then its exit code (255
# when it had to be killed), and false is returned when it never got there.
stop_run() {
  local dir="$work/$1" pid=${pids[$1]}
  if ! wait_for_file "$dir/$2" "$3"; then
    fail "$1: the run never got to where the signal comes: $(cat "$dir/stderr.txt")"
    return 1
  fi
  kill -"$4" "$pid"
  local deadline=$((SECONDS + 60))
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null && echo "$1: the program had to be killed" >&2
  wait "$pid"
  code=$?
  unset "pids[$1]"
  local expected=$((128 + $(kill -l "$4")))
  [ "$code" -eq "$expected" ] || fail "$1: SIG$4 gave exit $code, not $expected"
  grep -q "Returning to DOS" "$dir/screen.txt" ||
    fail "$1: SIG$4 did not end in the program's quit: $(cat "$dir/screen.txt")"
}

# A copy of the program patched for a transfer mode at 9600 bit/s.
patched() {
  cp "$exe" "$work/corvane_$1"
  "$patch_tool" "$work/corvane_$1" baud_rate=9600 "${@:2}" >/dev/null
  echo "$work/corvane_$1"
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
  start_run "terminal-$signal" "$exe" "$work/capture.keys" 'exec:bash --norc --noprofile'
done

# The receive command with the answer $1 to its prompt $2, then keys $3.
receive_keys() {
  printf '%s\n' 'wait-for "Type ESCape for Menu" 30' 'key Esc' 'wait-for "Command:" 10' 'type r' \
    "wait-for \"$2\" 10" "type $1\\r" "${@:3}" 'wait 600'
}

# XMODEM on a silent line: the signal comes once the line shows the
# receiver's first "C"; the transfer is aborted and the program quits well
# within the grace.
receive_keys got.bin "File to receive:" > "$work/xmodem.keys"
start_run xmodem "$(patched xmodem transfer_mode=3 use_crc=1)" "$work/xmodem.keys" \
  'exec-raw:cat > line.txt'

# Kermit: the sender falls silent once its 12 bytes of data are
# acknowledged.
receive_keys '*' "or * for default:" > "$work/kermit.keys"
start_run kermit "$(patched kermit transfer_mode=5)" "$work/kermit.keys" \
  "exec-raw:$sender one.txt 'twelve bytes' acknowledged"

# The text download: the signal comes once the last line has been shown
# and the shell has run the command typed after it.
receive_keys dl.txt "File to save text in:" "type seq -f 'line %g of the text' 120\\r" \
  'wait-for "line 120 of the text" 20' 'type touch shown\r' > "$work/download.keys"
start_run download "$(patched download transfer_mode=4)" "$work/download.keys" \
  'exec:bash --norc --noprofile'

for signal in TERM HUP INT; do
  dir="$work/terminal-$signal"
  stop_run "terminal-$signal" ready "" "$signal" || continue
  grep -q "captured-42" "$dir/CAP.LOG" 2>/dev/null ||
    fail "SIG$signal in terminal mode: the capture file lacks the text: $(cat -v "$dir/CAP.LOG" 2>&1)"
done

if stop_run xmodem line.txt C TERM; then
  [ -f "$work/xmodem/GOT.BIN" ] || fail "SIGTERM inside an XMODEM receive: no GOT.BIN"
fi

if stop_run kermit acknowledged "" HUP; then
  saved=$(cat "$work/kermit/ONE.TXT" 2>&1)
  [ "$saved" = "twelve bytes" ] ||
    fail "SIGHUP inside a Kermit receive: ONE.TXT holds \"$saved\", not the 12 acknowledged bytes"
fi

if stop_run download shown "" INT; then
  file="$work/download/DL.TXT"
  lines=$(grep -c "line [0-9][0-9]* of the text" "$file" 2>/dev/null)
  [ "$lines" = 120 ] && grep -q "touch shown" "$file" ||
    fail "SIGINT inside a text download: DL.TXT lacks what was shown: $(tail -c 200 "$file" | cat -v)"
fi

[ "$failures" -eq 0 ] && echo "stop signals: ok"
exit "$failures"
