# A headless corvane_pc session of one transfer command, for the interop
# scripts: boot, command key, the command letter, the answer to its prompt,
# then wait for the final message and quit.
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
  cat >"$keys" <<KEYS
wait-for "Type ESCape for Menu" 20
key Esc
wait 0.3
type $key
wait-for "$prompt" 20
type $answer\r
wait-for "$final" $limit
wait $linger
quit
KEYS
  (cd "$drive" && timeout $((limit + 60)) "$program" --headless --keys="$keys" \
      --dump="$drive.screen" --com1="$line" --com1-stderr="$drive.line-stderr" \
      >"$session_log" 2>&1)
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
  if [ -n "${KEEP:-}" ]; then echo "kept: $work"; else rm -rf "$work"; fi
  exit "$status"
}
