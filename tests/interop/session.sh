# A headless corvane_pc session of one transfer command, for the interop
# scripts: boot, command key, the command letter, the answer to its prompt,
# then wait for the final message and quit.
#
#   run_corvane PROGRAM DRIVE_DIR LINE_SPEC KEY PROMPT ANSWER FINAL [SECONDS]
#
# Runs in DRIVE_DIR (which is C:); returns non-zero when the final message
# did not come; session_failure tells why.
session_log=""
run_corvane() {
  local program=$1 drive=$2 line=$3 key=$4 prompt=$5 answer=$6 final=$7 limit=${8:-300}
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
wait 0.5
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
