# Shared by the benchmark scripts (bash): the key scripts of an XMODEM
# transfer, configured copies of a build, and the figures taken from
# outside the program (the far end's own rate, a file's growth, processor
# time from /proc). It brings in tests/interop/session.sh, so make_work_dir,
# require_tools and write_session_keys are there too. patched_copy needs
# $exe (the build) and $patch_tool set by the caller.
. "$(dirname "${BASH_SOURCE[0]}")/../tests/interop/session.sh"

# patched_copy DEST SETTING...: a copy of $exe at DEST with SETTINGS (as
# corvane_patch takes them) as its defaults.
patched_copy() {
  local dest=$1; shift
  cp "$exe" "$dest"
  "$patch_tool" "$dest" "$@" >/dev/null
}

# xmodem_receive_keys FILE [SECONDS]: a key script that receives got.bin
# with the R command, waits up to SECONDS (default 600) for the transfer to
# end, and quits.
xmodem_receive_keys() {
  write_session_keys "$1" r "File to receive:" got.bin "Transfer complete" "${2:-600}" 0
}

# xmodem_send_keys FILE LINGER [SECONDS]: a key script that sends data.bin
# with the T command, waits up to SECONDS (default 600) for the transfer to
# end, stays LINGER seconds more (the far end takes its last
# acknowledgement) and quits.
xmodem_send_keys() {
  write_session_keys "$1" t "File to send:" data.bin "file transfer complete" "${3:-600}" "$2"
}

# sx_bps LOG: the last rate figure (bytes per second) in what sx -vv wrote
# to LOG; nothing when it wrote none.
sx_bps() {
  tr '\r' '\n' <"$1" | grep -a -o 'BPS:[0-9]*' | tail -1 | cut -d: -f2 || true
}

# figure NAME FIGURES: the value of NAME in a line of name=value figures
# (measure_run.py's).
figure() {
  tr ' ' '\n' <<<"$2" | sed -n "s/^$1=//p"
}

# growth_figures RATE FIGURES: from measure_run.py's figures of a watched
# file, "X SECONDS BYTES CPU_PERCENT": the file's growth time over the
# line's physical limit for the bytes it grew by (bytes x 10 / RATE), that
# time, those bytes, and the process's processor time over it as a share
# of one core.
growth_figures() {
  awk -v rate="$1" -v t="$(figure growth_s "$2")" -v bytes="$(figure growth_bytes "$2")" \
      -v cpu="$(figure growth_cpu_s "$2")" \
      'BEGIN { printf "%.6f %.6f %d %.6f\n", t / (bytes * 10 / rate), t, bytes, 100 * cpu / t }'
}

# cpu_ticks PID: the process's utime + stime in clock ticks (fields 14 and
# 15 of /proc/PID/stat, counted after the command name, which may hold
# blanks); cpu_percent TICKS MS: that many ticks over MS of wall time as a
# share of one core.
cpu_ticks() {
  sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}
cpu_percent() {
  awk -v ticks="$1" -v hz="$(getconf CLK_TCK)" -v ms="$2" 'BEGIN { printf "%.6f\n", 100 * ticks / hz / (ms / 1000) }'
}
now_ms() {
  date +%s%3N
}

# make_tmux_work_dir NAME: the work directory, and a tmux session name
# ($session, NAME and this shell's pid) that goes with it on exit or on an
# interrupt.
make_tmux_work_dir() {
  require_tools tmux tmux
  session=$1-$$
  make_work_dir remove_tmux_work
  trap remove_tmux_work INT TERM
}
remove_tmux_work() {
  tmux kill-session -t "$session" 2>/dev/null || true
  remove_work
}
