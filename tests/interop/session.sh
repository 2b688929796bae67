# Shared by the interop scripts: their work directory, the peers they
# need, waits on a condition, a free port, and headless corvane sessions of
# one transfer command.
#
# require_tools PACKAGE TOOL...: fails the script loudly unless every TOOL
# (from Debian's PACKAGE) is installed.
require_tools() {
  local package=$1 tool; shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool ($package) is not installed" >&2; exit 1; }
  done
}

# make_work_dir [EXIT_TRAP]: $work, a fresh directory that goes when the
# script exits (KEEP=1 keeps it and says where); EXIT_TRAP (default
# remove_work) is what runs then, finish_session for scripts whose lines
# must leave nothing running.
make_work_dir() {
  work=$(mktemp -d)
  trap "${1:-remove_work}" EXIT
}
remove_work() {
  if [ -n "${KEEP:-}" ]; then echo "kept: $work"; else rm -rf "$work"; fi
}

# wait_until SECONDS COMMAND...: runs COMMAND every 50 ms until it
# succeeds; returns non-zero when SECONDS pass first.
wait_until() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

# A TCP port on 127.0.0.1 that nothing listens on (the kernel's pick for a
# socket bound and closed again).
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# check_transfer SENT RECEIVED WHAT: the bytes received must be the bytes
# sent, followed by nothing but the SUB padding of the last XMODEM block;
# a failure is counted in $failures.
check_transfer() {
  if python3 "$here/same_but_padding.py" "$1" "$2"; then
    echo "ok: $3"
  else
    echo "FAIL: $3" >&2
    failures=$((failures + 1))
  fi
}
# session_failed WHAT: a session that did not come to its final message,
# counted in $failures.
session_failed() {
  echo "FAIL: $1: $(session_failure)" >&2
  failures=$((failures + 1))
}

# A session boots, opens the menu, types the command letter, answers the
# command's prompt, then waits for the final message and quits.
#
#   run_corvane PROGRAM DRIVE_DIR LINE_SPEC KEY PROMPT ANSWER FINAL [SECONDS [LINGER]]
#
# Runs in DRIVE_DIR (which is C:); returns non-zero when the final message
# did not come; session_failure tells why. LINGER (default 0.5) is how many
# seconds the session stays after the final message before it is switched
# off, which hangs the line up.
session_log=""
run_corvane() {
  local program=$1 drive=$2 line=$3 key=$4 prompt=$5 answer=$6 final=$7 limit=${8:-300}
  local linger=${9:-0.5}
  local keys="$drive.keys"
  session_log="$drive.log"
  write_session_keys "$keys" "$key" "$prompt" "$answer" "$final" "$limit" "$linger"
  (cd "$drive" && timeout $((limit + 60)) "$program" --headless --keys="$keys" \
      --dump="$drive.screen" --com1="$line" --com1-stderr="$drive.line-stderr" \
      >"$session_log" 2>&1)
}

# write_session_keys FILE KEY PROMPT ANSWER FINAL SECONDS LINGER: the key
# script of such a session, for run_corvane and for a corvane on the far
# end of another one's line (LINGER 0: it quits at once).
write_session_keys() {
  local linger_step=""
  [ "$7" = 0 ] || linger_step="wait $7"
  cat >"$1" <<KEYS
wait-for "Type ESCape for Menu" 20
key Esc
wait 0.3
type $2
wait-for "$3" 20
type $4\r
wait-for "$5" $6
$linger_step
quit
KEYS
}

# far_end_line KIND DIR PROGRAM: the COM1 line (KIND exec or exec-raw) of a
# corvane whose far end is PROGRAM, run headless in DIR with DIR.keys as its
# key script and that line's terminal as its own COM1.
far_end_line() {
  echo "$1:cd $2 && exec env $nested_env $3 --headless --keys=$2.keys --dump=$2.screen --com1=tty:/dev/tty"
}

# far_end_gone DIR: the corvane that far_end_line ran in DIR has ended (no
# process works in DIR any more).
far_end_gone() {
  local proc dir
  dir=$(realpath "$1")
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/cwd" 2>/dev/null)" != "$dir" ] || return 1
  done
}

session_failure() {
  tail -n 3 "$session_log" 2>/dev/null | tr '\n' ' '
  [ -f "${session_log%.log}.screen" ] && head -n 5 "${session_log%.log}.screen" | tr '\n' ' '
}

# Environment for a corvane that runs on another one's exec line. It leaves
# out the sanitizer's leak check at exit: the line's hang-up sends the inner
# corvane SIGCONT (the outer one does, and so does the kernel when the pty
# closes), and a SIGCONT that lands while the check is stopping the
# process's threads cancels the check's own SIGSTOP, so the check waits for
# ever and the process spins. The outer corvane of each session, and every
# other test, still check for leaks.
nested_env="ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Processes whose working directory is under DIR.
running_in() {
  local proc
  for proc in /proc/[0-9]*; do
    [[ "$(readlink "$proc/cwd" 2>/dev/null)" == "$1"/* ]] && echo "${proc#/proc/}"
  done
  return 0
}

# Cases side by side: `side_by_side NAME FUNCTION ARGS...` runs FUNCTION
# in the background, its output kept apart, at most $side_by_side_limit
# cases at once (they mostly wait on their lines' time: twice the
# processors, from 4 to 8); each case counts its own failures
# (check_transfer, session_failed) in $failures. `all_cases_done` waits for
# every case, shows each one's output in the order they were started and
# adds the failed cases to $failures.
side_by_side_limit=${side_by_side_limit:-$(n=$(($(nproc) * 2)); echo $((n < 4 ? 4 : n > 8 ? 8 : n)))}
side_by_side_names=()
side_by_side_pids=()
side_by_side() {
  local name=$1 pid running; shift
  while :; do
    running=0
    for pid in "${side_by_side_pids[@]}"; do
      kill -0 "$pid" 2>/dev/null && running=$((running + 1))
    done
    [ "$running" -ge "$side_by_side_limit" ] || break
    sleep 0.2
  done
  (failures=0; "$@"; echo "$failures" >"$work/case-$name.failures") >"$work/case-$name.out" 2>&1 &
  side_by_side_pids+=($!)
  side_by_side_names+=("$name")
}
all_cases_done() {
  local pid name count
  for pid in "${side_by_side_pids[@]}"; do wait "$pid" || true; done
  for name in "${side_by_side_names[@]}"; do
    cat "$work/case-$name.out"
    count=$(cat "$work/case-$name.failures" 2>/dev/null || echo "FAIL: case $name ended early" >&2)
    [ "${count:-1}" = 0 ] || failures=$((failures + 1))
  done
  side_by_side_names=()
  side_by_side_pids=()
}

# The EXIT trap of the session scripts: a command on an exec line must end
# once its line hangs up, so whatever still runs in $work after a grace
# period fails the script and is ended; then $work goes (KEEP=1 keeps it).
finish_session() {
  local status=$? left tries
  for tries in $(seq 30); do
    left=$(running_in "$work")
    [ -z "$left" ] && break
    sleep 1
  done
  if [ -n "$left" ]; then
    echo "FAIL: left running:" >&2
    ps -o pid=,args= -p "$(echo $left | tr ' ' ,)" >&2 || true
    kill -KILL $left 2>/dev/null || true
    status=1
  fi
  remove_work
  exit "$status"
}
