#!/usr/bin/env bash
# Idle CPU of one build (corvane_pc unless told) in the real clock: the
# program sits in terminal mode on a quiet line, and we measure the
# processor time its process itself uses over a window of wall time (utime
# + stime from /proc/PID/stat). Six runs: headless (a key script that only
# waits; and one that opens the command menu, then waits) and
# interactive (in a detached tmux session of 80x25, ended with the host
# key; and the same with the command menu open), each in terminal mode on
# COM1 and with /2 (the program on COM2 while COM1's command has said
# something that nobody reads). The goal is under 1% of one core for each.
#
#   bench/idle_cpu.sh [SECONDS [BUILD]]     default 10 and corvane_pc
#
# BUILD is a target's name (corvane_esc), built in BUILD_DIR (default
# build-bench under the project root; configured and built when the build
# is missing or stale), or the path of a program already built
# (build/corvane_esc), taken as it is.
set -eu

seconds=${1:-10}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
target=${2:-corvane_pc}
if [[ $target == */* ]]; then
  program=$(realpath "$target")
  target=$(basename "$program")
else
  program=$build/$target
  if [ ! -d "$build" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$build" -j8 --target "$target" >/dev/null
fi

. "$root/bench/lib.sh"
make_tmux_work_dir corvane-idle

# Samples PID's CPU over the window: the first and last second are left out
# so that start-up and shutdown do not count.
measure() {
  label=$1
  pid=$2
  window=$3
  sleep 1
  start_ticks=$(cpu_ticks "$pid")
  start_ms=$(now_ms)
  sleep "$window"
  end_ticks=$(cpu_ticks "$pid")
  end_ms=$(now_ms)
  printf '%-13s %-16s idle CPU: %.2f%% of one core\n' "$target" "$label" \
      "$(cpu_percent $((end_ticks - start_ticks)) $((end_ms - start_ms)))"
}

window=$((seconds - 2))
[ "$window" -ge 1 ] || window=1

# A shell that has printed its prompt on COM1, unread while the program
# works on COM2.
unread_com1='exec:printf "an unread prompt $ "; exec sleep 3600'

# Headless: the script waits, then the end of the script powers off.
printf 'wait %s\n' "$seconds" > "$work/idle.keys"
"$program" --headless --keys="$work/idle.keys" --com1=loop --drive=C:"$work" &
headless_pid=$!
measure headless "$headless_pid" "$window"
wait "$headless_pid"

printf 'key Esc\nwait %s\n' "$seconds" > "$work/menu.keys"
"$program" --headless --keys="$work/menu.keys" --com1=loop --drive=C:"$work" &
headless_pid=$!
measure "headless menu" "$headless_pid" "$window"
wait "$headless_pid"

"$program" --headless --keys="$work/idle.keys" --com1="$unread_com1" --com2=loop \
  --drive=C:"$work" /2 &
headless_pid=$!
measure "headless /2" "$headless_pid" "$window"
wait "$headless_pid"

# Interactive: the real terminal code path, in a tmux pane of 80x25 (plus
# the status line). The menu run opens the command menu once the banner
# has shown, before the window starts.
for run in COM1 menu /2; do
  if [ "$run" = /2 ]; then
    command="exec '$program' --com1='$unread_com1' --com2=loop /2"
  else
    command="exec '$program' --com1=loop"
  fi
  tmux new-session -d -s "$session" -x 80 -y 26 "cd '$work' && $command"
  pane_pid=$(tmux list-panes -t "$session" -F '#{pane_pid}')
  label=interactive
  if [ "$run" = menu ]; then
    for _ in $(seq 100); do
      tmux capture-pane -p -t "$session" | grep -q "ESCape for Menu" && break
      sleep 0.05
    done
    tmux send-keys -t "$session" Escape
    label="interactive menu"
  fi
  [ "$run" = /2 ] && label="interactive /2"
  measure "$label" "$pane_pid" "$window"
  tmux send-keys -t "$session" F12
  sleep 0.5
  tmux kill-session -t "$session" 2>/dev/null || true
done
