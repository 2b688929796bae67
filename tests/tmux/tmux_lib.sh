# Shared by the tmux-driven tests: a private tmux server holding the
# program in a pane of 100 x 30, waits on what the pane shows, keys typed,
# the program's exit code and the terminal's settings. The caller sets
# $exe, $server and $work before sourcing, and cleans up with tmux_cleanup.

tmux_cleanup() {
  tmux -L "$server" kill-server 2>/dev/null || true
  rm -rf "$work"
}

pane() { tmux -L "$server" capture-pane -p -t corvane; }

fail() {
  echo "FAIL ($(basename "$exe")): $*" >&2
  [ -f exit.txt ] && echo "program: $(cat exit.txt)" >&2
  echo "--- screen ---" >&2
  pane >&2 || true
  exit 1
}

# Waits (at most $2 seconds, default 20) until the pane shows $1.
wait_for() {
  local text=$1 limit=${2:-20}
  local deadline=$((SECONDS + limit))
  until pane | grep -qF -- "$text"; do
    [ $SECONDS -lt $deadline ] || fail "never showed: $text"
    sleep 0.2
  done
}

# Waits (at most 20 seconds) until the pane no longer shows $1.
wait_gone() {
  local deadline=$((SECONDS + 20))
  while pane | grep -qF -- "$1"; do
    [ $SECONDS -lt $deadline ] || fail "still shown: $1"
    sleep 0.2
  done
}

# Fails unless the pane shows $1 now.
expect_shown() { pane | grep -qF -- "$1" || fail "not shown: $1"; }
expect_not_shown() { ! pane | grep -qF -- "$1" || fail "shown: $1"; }

keys() { tmux -L "$server" send-keys -t corvane "$@"; }

# The command key, then the command letter once the prompt is up.
command() {
  keys Escape
  wait_for "Command:"
  keys "$1"
}

start_pane() { tmux -L "$server" new-session -d -s corvane -x 100 -y 30 "$1"; }

# Waits (at most $2 seconds, default 30) until file $1 has been written.
wait_for_file() {
  local limit=${2:-30}
  local deadline=$((SECONDS + limit))
  until [ -s "$1" ]; do
    [ $SECONDS -lt $deadline ] || fail "never written: $1 (the program did not end?)"
    sleep 0.2
  done
}

# Waits until the program has ended with exit code $1, as written to file
# $2 (default exit.txt) by the command that ran it.
expect_exit() {
  local file=${2:-exit.txt}
  wait_for_file "$file"
  grep -qx "exit=$1" "$file" || fail "exit code: $(cat "$file")"
}

# Types command line $1 at the shell in the pane, between two readings of
# the terminal's settings (before.txt, after.txt), its exit code into
# exit.txt; expect_exit_restored then checks both.
run_in_shell() {
  keys "stty -g > before.txt; $1; echo \"exit=\$?\" > exit.txt; stty -g > after.txt" Enter
}
expect_exit_restored() {
  expect_exit "$1"
  wait_for_file after.txt
  cmp -s before.txt after.txt || fail "terminal settings not restored: $(cat before.txt) vs $(cat after.txt)"
}

# An rc file for the shell on the line that numbers its prompts
# ("ready-1 >", "ready-2 >", ...). Every byte received while a message box
# is up brings its take-down closer (sixteen take it at once), so a test
# waits for the shell's next prompt before it runs a command: a prompt still
# on its way would arrive during the command and take the command's message
# down before the test could see it.
write_numbered_prompt_rc() { printf '%s\n' 'PS1="ready-\# > "' > "$1"; }
