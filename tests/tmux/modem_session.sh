#!/usr/bin/env bash
# The modem line in the real clock, driven in tmux as a person would, at
# 9600 bit/s:
#  - AT gives OK; ATE0V0 makes the results digits (written over the start of
#    the line, as they end in a bare CR) and stops the echo;
#  - a dial to a closed port gives NO CARRIER;
#  - a TELNET call to a small bulletin board, the telnet: line's client:
#    CONNECT 9600, the board's echo and go-ahead suppression taken, the
#    terminal type and the screen's size told; what is typed shows from
#    the board's echo; +++ and ATH hang up;
#  - the program's Disconnect (DTR drop) and the board's own hang-up both
#    end a call with NO CARRIER;
#  - a call to another corvane that is in a call already gives BUSY;
#  - a caller who hangs up while this modem rings leaves nothing to answer.
#   modem_session.sh CORVANE_PC
set -euo pipefail
exe=$(realpath "$1")
tmux_dir=$(cd "$(dirname "$0")" && pwd)
here=$(cd "$tmux_dir/../interop" && pwd)
work=$(mktemp -d)
server="corvane-modem-$$"
. "$tmux_dir/tmux_lib.sh"
. "$here/session.sh"
. "$here/telnet_peer.sh"
holders=()
busy_modem=0
cleanup() {
  stop_peer
  for pid in "${holders[@]}" "$busy_modem"; do
    [ "$pid" -gt 0 ] && kill "$pid" 2>/dev/null || true
  done
  tmux_cleanup
}
trap cleanup EXIT
cd "$work"

ring_port=$(free_port)
busy_port=$(free_port)
closed_port=$(free_port)

# A party to a call that is no modem (see hold_call.py), in the background.
hold_call() {
  python3 "$tmux_dir/hold_call.py" "$@" &
  holders+=($!)
}

wait_file() {
  local deadline=$((SECONDS + 20))
  until [ -e "$1" ]; do
    [ $SECONDS -lt $deadline ] || fail "never came: $1"
    sleep 0.1
  done
}

# Waits until the board's log has the line $1.
wait_logged() {
  local deadline=$((SECONDS + 20))
  until grep -qxF -- "$1" board.log 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the board never logged '$1': $(tr '\n' '|' < board.log)"
    sleep 0.2
  done
}

# A command line to the modem, typed as a person would.
at() { keys "$1" Enter; }

clear_screen() {
  command '!'
  wait_gone "Command:"
}

# A new board, and a call to it from a clear screen.
call_board() {
  start_peer board "$work/board.log"
  clear_screen
  at "ATDT localhost:$port"
  wait_for "CONNECT 9600"
  wait_for "Welcome to the test board"
}

start_pane "bash --norc --noprofile"
keys "cd $work" Enter
keys "clear; $exe --com1=modem --listen=$ring_port; echo exit=\$? > exit.txt" Enter
wait_for "Type ESCape for Menu"
command b
wait_for "300, 1200, 2400, 9600, CR]"
keys 9600 Enter
wait_for "9600 baud"

# ---- Command mode -----------------------------------------------------------
at AT
wait_for "OK"
clear_screen
at ATE0V0
wait_for "0TE0V0"
at ATI
wait_for "CORVANE LINE MODEM"
expect_not_shown "ATI"
at ATE1V1
wait_for "OK"
at "ATDT localhost:$closed_port"
wait_for "NO CARRIER"

# ---- A call to the board: text both ways, +++ and ATH ------------------------
call_board
for agreed in "DO 1" "DO 3" "WILL 24" "WILL 31"; do wait_logged "option $agreed"; done
wait_logged "terminal CORVANE"
wait_logged "window 80 25"
keys "hello board"
wait_for "hello board"  # the board's echo: the program shows nothing it sends
keys Enter
wait_for "you typed: hello board"
wait_logged "line hello board"
sleep 1.5  # the escape's guard time: a second without sending
keys "+++"
wait_for "OK"
at ATH
wait_logged "hung up"
stop_peer

# ---- Disconnect (DTR drop), and the board hanging up -------------------------
call_board
command x
wait_for "NO CARRIER"
wait_logged "hung up"
stop_peer

call_board
at bye
wait_for "goodbye"
wait_for "NO CARRIER"
stop_peer

# ---- A corvane already in a call is busy ---------------------------------------
# It dials a party that holds the call; once that call is up, this one
# dials it, with a carrier wait (S9) long enough for a loaded machine.
hold_call answer busy.go > far_end_port.txt
until [ -s far_end_port.txt ]; do sleep 0.05; done
cat > busy.keys <<KEYS
wait-for "Type ESCape for Menu" 30
type ATDT localhost:$(cat far_end_port.txt)\r
wait-for "nothing shows this" 600
KEYS
"$exe" --headless --keys=busy.keys --com1=modem --listen="$busy_port" >busy.log 2>&1 &
busy_modem=$!
wait_file busy.go.held
clear_screen
at "ATS9=20DT localhost:$busy_port"
wait_for "BUSY"
touch busy.go

# ---- A caller hanging up while this modem rings ------------------------------
clear_screen
hold_call dial "$ring_port" ring.go
wait_for "RING"
touch ring.go
wait "${holders[-1]}"
at ATA
wait_for "NO CARRIER"
expect_not_shown "CONNECT"

command q
expect_exit 0
echo "tmux modem session: ok"
