#!/usr/bin/env bash
# corvane_pc in a terminal that a signal or a closing window ends, with the
# conversation capture on: SIGTERM sent to the program, then the window
# itself closed (the SIGHUP of a terminal that goes away). Each time the
# capture file must hold the shell's output and the exit code must be 128 +
# the signal's number; after SIGTERM the terminal's settings come back.
# Then a start that fails (too little memory): the program's last words
# must be readable in the terminal once it is restored.
set -euo pipefail
exe=$(realpath "$1")
work=$(mktemp -d)
server="corvane-signals-$$"
. "$(dirname "$0")/tmux_lib.sh"
trap tmux_cleanup EXIT
cd "$work"

# The pane runs this; what it records outlives the pane. It ignores SIGHUP
# itself so that it can write the exit code after its window has closed.
cat > run.sh <<EOF
#!/bin/sh
trap '' HUP
cd "\$1"
stty -g > before.txt
sh -c 'echo \$\$ > pid.txt; exec "\$@"' sh "$exe" --com1=exec:'bash --rcfile inner.rc --noprofile'
echo "exit=\$?" > exit.txt
stty -g > after.txt 2>/dev/null
EOF
chmod +x run.sh
write_numbered_prompt_rc inner.rc

# Starts the program in a fresh window on directory $1 and captures the
# shell's output into CAP.LOG there.
start_capturing() {
  mkdir -p "$1"
  cp inner.rc "$1/"
  start_pane "$work/run.sh $1"
  wait_for "Type ESCape for Menu"
  wait_for "ready-1 >"
  command c
  wait_for "File to put text in:"
  keys cap.log Enter
  wait_for "Now saving text in CAP.LOG"
  keys "echo captured-\$((6*7))" Enter
  wait_for "captured-42"
  wait_for "ready-2 >"
}

start_capturing term
kill -TERM "$(cat term/pid.txt)"
wait_for_file term/after.txt
grep -qx "exit=143" term/exit.txt || fail "SIGTERM: $(cat term/exit.txt), not exit=143"
cmp -s term/before.txt term/after.txt || fail "SIGTERM: terminal settings not restored"
grep -q "captured-42" term/CAP.LOG || fail "SIGTERM: the capture file lacks the text: $(cat -v term/CAP.LOG)"
tmux -L "$server" kill-server 2>/dev/null || true  # gone with its only pane

start_capturing hup
tmux -L "$server" kill-server  # the window closes
wait_for_file hup/exit.txt
grep -qx "exit=129" hup/exit.txt || fail "window closed: $(cat hup/exit.txt), not exit=129"
grep -q "captured-42" hup/CAP.LOG || fail "window closed: the capture file lacks the text: $(cat -v hup/CAP.LOG)"

# Too little memory: the message stays on the restored terminal.
start_pane "bash --norc --noprofile"
keys "$exe --memory=1K; echo \"exit=\$?\" > fatal.txt" Enter
wait_for_file fatal.txt
grep -qx "exit=1" fatal.txt || fail "too little memory: $(cat fatal.txt), not exit=1"
wait_for "**** Fatal error: not enough memory ****" 5
wait_for "**** Vesk cannot be run ****" 5
# Once each.
for words in "**** Fatal error: not enough memory ****" "**** Vesk cannot be run ****"; do
  shown=$(pane | grep -cF -- "$words" || true)
  [ "$shown" -eq 1 ] || fail "\"$words\" shown $shown times"
done
echo "tmux stop signals: ok"
