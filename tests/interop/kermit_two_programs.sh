#!/usr/bin/env bash
# Kermit batches between two corvane_pc processes, real clock, both ways:
# the outer program's COM1 is an exec line running the other headless,
# whose own COM1 is that line's terminal. Once the outer one receives
# ("inbox\") what the inner one sends ("*.c *.h"), once the other way
# round. Every file arrives byte for byte under its name in capitals.
#
# usage: kermit_two_programs.sh CORVANE_PC CORVANE_PATCH
set -euo pipefail
exe=$(realpath "$1")
patch_tool=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/session.sh"
make_work_dir

program="$work/corvane_kermit"
cp "$exe" "$program"
"$patch_tool" "$program" transfer_mode=5 baud_rate=38400 >/dev/null

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

make_files() {
  python3 - "$1" <<'PY'
import os, random, sys
d = sys.argv[1]
random.seed(5)
files = {'main.c': b'int main(void) { return 0; }\n', 'util.c': bytes(range(256)) * 3 + b'end',
         'defs.h': b'#define N 128\n' * 10 + b'~' * 200, 'empty.h': b'',
         'noise.h': bytes(random.randrange(256) for _ in range(3000)), 'notes.txt': b'not sent\n'}
for name, data in files.items():
    open(os.path.join(d, name), 'wb').write(data)
PY
}

# inner_keys DIR KEY PROMPT ANSWER FINAL: the headless inner program's script.
inner_keys() { write_session_keys "$1.keys" "$2" "$3" "$4" "$5" 240 0.5; }

check_inbox() {  # SENDER_DIR INBOX WHAT
  local got
  got=$(cd "$2" && ls | tr '\n' ' ')
  [ "$got" = "DEFS.H EMPTY.H MAIN.C NOISE.H UTIL.C " ] || fail "$3: received files: $got"
  for name in main.c util.c defs.h empty.h noise.h; do
    cmp -s "$1/$name" "$2/${name^^}" || fail "$3: $name differs"
  done
}

# The outer program receives.
sender="$work/inner-sender"; receiver="$work/outer-receiver"
mkdir -p "$sender" "$receiver/INBOX"
make_files "$sender"
inner_keys "$sender" t "File(s) to send:" "*.c *.h" "All Files Sent OK"
line="exec:cd $sender && exec $program --headless --keys=$sender.keys --dump=$sender.screen --com1=tty:/dev/tty"
if run_corvane "$program" "$receiver" "$line" r "Disk or directory" "inbox\\\\" \
    "All Files Recieived" 240; then
  check_inbox "$sender" "$receiver/INBOX" "outer receives"
  [ "$failures" -eq 0 ] && echo "ok: the outer program received the batch"
else
  fail "outer receives: $(session_failure)"
fi

# The outer program sends.
sender="$work/outer-sender"; receiver="$work/inner-receiver"
mkdir -p "$sender" "$receiver/INBOX"
make_files "$sender"
inner_keys "$receiver" r "Disk or directory" "inbox\\\\" "All Files Recieived"
line="exec:cd $receiver && exec $program --headless --keys=$receiver.keys --dump=$receiver.screen --com1=tty:/dev/tty"
before=$failures
if run_corvane "$program" "$sender" "$line" t "File(s) to send:" "*.c *.h" \
    "All Files Sent OK" 240; then
  check_inbox "$sender" "$receiver/INBOX" "outer sends"
  [ "$failures" -eq "$before" ] && echo "ok: the outer program sent the batch"
else
  fail "outer sends: $(session_failure)"
fi

[ "$failures" -eq 0 ] || exit 1
echo "kermit batches between two corvane_pc: ok"
