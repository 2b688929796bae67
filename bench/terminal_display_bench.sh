#!/usr/bin/env bash
# Benchmark, not a test: processor time of a build while it shows 128 KiB
# of text in terminal mode at RATE bit/s (default 38400), as a user sees it
# (the ncurses display in a detached 80x25 tmux session). The text comes
# from `cat` on the exec line. We measure the program's utime + stime from
# /proc/PID/stat between the first line and the last line appearing in the
# pane (tmux capture-pane), and the time that took against the line's
# limit for the bytes that crossed it meanwhile. The goal is under 5% of
# one core.
#
# usage: bench/terminal_display_bench.sh BUILD CORVANE_PATCH [RATE]
set -euo pipefail
exe=$(realpath "$1"); patch_tool=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
rate=${3:-38400}
make_tmux_work_dir corvane-display

patched_copy "$work/corvane" baud_rate=$rate
# 2048 lines of 63 characters and a newline: 128 KiB.
python3 - "$work/text" <<'PY'
import sys
with open(sys.argv[1], 'w') as f:
    f.write('display begins ' + 'b' * 47 + '\n')
    for i in range(1, 2047):
        f.write(('line %05d ' % i + 'abcdefghijklmnopqrstuvwxyz' * 3)[:63] + '\n')
    f.write('display ends ' + 'e' * 49 + '\n')
PY
# The exec line's pty turns each LF into CR LF: 65 bytes a line cross it.
# The window runs from the first line showing to the last one showing, so
# the bytes of every line but the first count.
lines=$(wc -l <"$work/text")
bytes=$(( (lines - 1) * 65 ))

wait_for_text() {
  while ! tmux capture-pane -p -t "$session" | grep -q "$1"; do sleep 0.05; done
}

# The command waits for the program to have opened the line at its speed.
tmux new-session -d -s "$session" -x 80 -y 26 \
  "cd '$work' && exec ./corvane --com1='exec:sleep 3; cat $work/text; exec sleep 600'"
pid=$(tmux list-panes -t "$session" -F '#{pane_pid}')
wait_for_text "display begins"
start_ticks=$(cpu_ticks "$pid"); start_ms=$(now_ms)
wait_for_text "display ends"
end_ticks=$(cpu_ticks "$pid"); end_ms=$(now_ms)
tmux send-keys -t "$session" F12

awk -v cpu="$(cpu_percent $((end_ticks - start_ticks)) $((end_ms - start_ms)))" \
    -v ms="$((end_ms - start_ms))" -v bytes="$bytes" -v rate="$rate" 'BEGIN {
  limit = bytes * 10 / rate
  printf "terminal display of %d bytes on the line at %d bit/s: %.1f s (%.2f x the line limit), CPU %.1f%% of one core\n",
         bytes, rate, ms / 1000, ms / 1000 / limit, cpu
}'
