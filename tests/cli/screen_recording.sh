#!/usr/bin/env bash
# --record and --screenshot on the real executables. Each build's recording
# parses as asciicast v2 (a header with version 2 and the screen's size,
# then [time, "o", text] events at times that never go back) and, replayed
# into a tmux pane of that size, shows the screen the run dumped at exit;
# so does the recording of a run that SIGTERM ended. The picture at exit
# decodes (Debian's python3 PNG module) to the screen's size in cells of
# 8 x 16 with the menu frame's corner drawn in the top left cell.
#
# usage: screen_recording.sh CORVANE_PC CORVANE_DEC
set -uo pipefail
pc=$(realpath "$1")
dec=$(realpath "$2")
work=$(mktemp -d)
servers=()
replays=0
pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  for server in "${servers[@]}"; do tmux -L "$server" kill-server 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
export LC_ALL=C.UTF-8
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Checks the recording $1 and writes what a player is sent into $2.
parse_cast() {
  /usr/bin/python3 - "$1" "$2" <<'PY'
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
assert lines[-1] == "", "the last event is not ended by a newline"
header = json.loads(lines[0])
assert header["version"] == 2, header
assert isinstance(header["width"], int) and isinstance(header["height"], int), header
out, last = [], 0.0
for n, line in enumerate(lines[1:-1], 2):
    event = json.loads(line)
    assert isinstance(event, list) and len(event) == 3, (n, event)
    time, kind, data = event
    assert kind == "o" and isinstance(data, str), (n, event)
    assert isinstance(time, float) and time >= last, (n, time, last)
    last = time
    out.append(data)
assert out, "no events"
open(sys.argv[2], "w", encoding="utf-8").write("".join(out))
print(header["width"], header["height"], len(out))
PY
}

# Replays the player's text $1 into a pane of $2 x $3 and compares the pane
# with the dump $4 (trailing blanks aside).
replay_shows_dump() {
  local text=$1 width=$2 height=$3 dump=$4
  # A server of its own for each replay: one being killed may still hold
  # the socket a new one would take.
  replays=$((replays + 1))
  server="corvane-cast-$$-$replays"
  servers+=("$server")
  tmux -L "$server" new-session -d -s replay -x "$width" -y "$height" "cat $text; sleep 60"
  local deadline=$((SECONDS + 20)) first
  first=$(head -1 "$dump" | sed 's/ *$//')
  until tmux -L "$server" capture-pane -p -t replay | grep -qF -- "$first"; do
    [ $SECONDS -lt $deadline ] || break
    sleep 0.2
  done
  sleep 0.3
  tmux -L "$server" capture-pane -p -t replay | sed 's/ *$//' > pane.txt
  sed 's/ *$//' "$dump" > dump.txt
  while [ "$(wc -l < pane.txt)" -lt "$(wc -l < dump.txt)" ]; do echo >> pane.txt; done
  if ! diff dump.txt pane.txt > diff.txt; then
    cat diff.txt >&2
    return 1
  fi
}

cat > menu.keys <<'EOF2'
wait-for "ESCape" 30
type hello
key Esc
wait-for "Command:" 10
type ?
wait-for "Command Key is" 10
key Esc
wait 1
key Esc
wait-for "Command:" 10
quit
EOF2
for exe in "$pc" "$dec"; do
  name=$(basename "$exe")
  "$exe" --headless --clock=fast --keys=menu.keys --com1=loop --dump="$name.txt" \
    --record="$name.cast" --screenshot="$name.png" || fail "$name: exit code $?"
  read -r width height events < <(parse_cast "$name.cast" "$name.replay") ||
    { fail "$name: the recording is no asciicast v2"; continue; }
  rows=$([ "$name" = corvane_dec ] && echo 24 || echo 25)
  [ "$width $height" = "80 $rows" ] || fail "$name: recording of $width x $height"
  [ "$events" -ge 3 ] || fail "$name: only $events events"
  replay_shows_dump "$name.replay" "$width" "$height" "$name.txt" ||
    fail "$name: the replayed recording differs from the dump"
  # The top left cell holds the frame's corner: ╔ on the PC, ┌ (special
  # graphics) on the Rainbow, in the build's normal text colour.
  /usr/bin/python3 - "$name.png" "$rows" "$name" <<'PY' || fail "$name: the picture"
import png, sys
w, h, rows, info = png.Reader(filename=sys.argv[1]).asRGB8()
rows = [bytes(r) for r in rows]
assert (w, h) == (640, 16 * int(sys.argv[2])), (w, h)
ink = "aaaaaa" if sys.argv[3] != "corvane_dec" else "33cc33"
cell = ["".join("#" if rows[y][3 * x:3 * x + 3].hex() == ink else "." for x in range(8))
        for y in range(16)]
corner = {"corvane_pc": ["........"] * 5 + ["..######", "..##....", "..##.###"] + ["..##.##."] * 8,
          "corvane_dec": ["........"] * 7 + ["...#####"] + ["...##..."] * 8}[sys.argv[3]]
assert cell == corner, "\n".join(cell)
PY
done

# A run that SIGTERM ends in the real clock: its recording is whole and
# ends with the screen of its exit.
cat > long.keys <<'EOF2'
wait-for "ESCape" 30
type hello
wait 600
EOF2
"$pc" --headless --keys=long.keys --com1=loop --dump=term.txt --record=term.cast &
pid=$!
deadline=$((SECONDS + 30))
until [ "$({ wc -l < term.cast; } 2>/dev/null || echo 0)" -ge 4 ]; do
  [ $SECONDS -lt $deadline ] || break
  sleep 0.1
done
sleep 1
kill -TERM "$pid"
wait "$pid"
code=$?
pid=""
[ "$code" -eq 143 ] || fail "SIGTERM run: exit code $code"
if read -r width height events < <(parse_cast term.cast term.replay); then
  replay_shows_dump term.replay "$width" "$height" term.txt ||
    fail "SIGTERM run: the replayed recording differs from the dump"
else
  fail "SIGTERM run: the recording is no asciicast v2"
fi

[ "$failures" -eq 0 ] && echo "screen recording: all passed"
exit "$failures"
