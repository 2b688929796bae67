#!/usr/bin/env bash
# MODEM7 and Tovrin batches between two corvane_pc processes, real clock:
# the receiver's COM1 is an exec line running the sender headless, whose
# own COM1 is that line's terminal. The sender answers "*.C *.H"; the
# receiver puts the files in a directory of its drive. MODEM7 files arrive
# padded to whole blocks; Tovrin cuts each to its exact size and gives it
# the sender's date.
#
# usage: batch_two_programs.sh CORVANE_PC CORVANE_PATCH
set -euo pipefail
exe=$(realpath "$1")
patch_tool=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/session.sh"
make_work_dir finish_session

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for mode in modem7 tovrin; do
  code=2; [ "$mode" = tovrin ] && code=1
  program="$work/corvane_$mode"
  cp "$exe" "$program"
  "$patch_tool" "$program" transfer_mode=$code use_crc=1 baud_rate=38400 >/dev/null

  sender="$work/$mode-sender"; receiver="$work/$mode-receiver"
  mkdir -p "$sender" "$receiver/INBOX"
  python3 - "$sender" <<'PY'
import os, sys
d = sys.argv[1]
SKIP = set(int(x) for x in os.environ.get('SKIP_BYTES', '').split())
UTIL_DATA = bytes(b for b in range(256) if b not in SKIP) * 3 + b'end'
files = {'MAIN.C': b'int main(void) { return 0; }\n', 'UTIL.C': UTIL_DATA,
         'DEFS.H': b'#define N 128\n' * 10, 'EMPTY.H': b'', 'NOTES.TXT': b'not sent\n'}
for i, (name, data) in enumerate(sorted(files.items())):
    path = os.path.join(d, name)
    open(path, 'wb').write(data)
    stamp = 500000000 + i * 86400 * 40 + 3600 * 7 + 60 * 13 + 20  # even seconds
    os.utime(path, (stamp, stamp))
PY
  # The sender's message is up while the batch's last bytes (ACK, EOT,
  # EOT) still wait in its transmit queue: switching it off at once would
  # cut them off and leave the receiver asking for a name that never
  # comes. Half a second of its clock sends them.
  write_session_keys "$sender.keys" t "File(s) to send:" "*.c *.h" "All files transmitted" 240 0.5
  line=$(far_end_line exec "$sender" "$program")
  # The receiver stays a while after its batch, so that the sender can see
  # its own end, send its last bytes and stop before the hang-up makes it
  # quit to DOS, which takes its message off the screen.
  if ! run_corvane "$program" "$receiver" "$line" "r" "Disk or directory to put files" "inbox" \
      "All files received" 240 5; then
    fail "$mode batch: $(session_failure)"
    continue
  fi
  grep -q "All files transmitted" "$sender.screen" 2>/dev/null || sleep 2
  grep -q "All files transmitted" "$sender.screen" || fail "$mode: the sender did not end its batch"

  got=$(cd "$receiver/INBOX" && ls | tr '\n' ' ')
  [ "$got" = "DEFS.H EMPTY.H MAIN.C UTIL.C " ] || fail "$mode: received files: $got"
  for name in MAIN.C UTIL.C DEFS.H EMPTY.H; do
    sent="$sender/$name"; received="$receiver/INBOX/$name"
    if [ "$mode" = tovrin ]; then
      cmp -s "$sent" "$received" || fail "$mode: $name is not cut to its exact size"
      [ "$(stat -c %Y "$sent")" = "$(stat -c %Y "$received")" ] || fail "$mode: $name lacks the sender's date"
    else
      python3 "$here/same_but_padding.py" "$sent" "$received" || fail "$mode: $name differs"
    fi
  done
  [ "$failures" -eq 0 ] && echo "ok: $mode batch of *.C *.H"
done

[ "$failures" -eq 0 ] || exit 1
echo "batches between two corvane_pc: ok"
