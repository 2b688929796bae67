#!/usr/bin/env bash
# corvane_pc on a tty: line, real clock: the two ptys of a pair made by
# socat stand for a null-modem cable, the program opens one, a far end
# (tty_far_end.py with lrzsz) holds the other. Text goes both ways; the
# speed the program starts at (2400, patched) and the one set with the
# baud command (38400) are read back by stty from the program's pty, which
# must also be raw 8N1; a 24 KiB XMODEM-CRC file crosses each way, exactly.
#
# A pty carries no speed across the pair and has neither DTR nor a break:
# the speed is read on the program's own pty, and DTR and break are shown
# by the calls the program makes on it, recorded by strace: Disconnect (X)
# clears DTR and sets it again a second later, line break (-) sets a break
# and clears it half a second later.
#
# usage: tty_line.sh CORVANE_PC CORVANE_PATCH
set -euo pipefail
pc=$(realpath "$1"); patch_tool=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/session.sh"
require_tools socat socat
require_tools lrzsz sx rx
require_tools strace strace
socat_pid=0; far_pid=0
cleanup() {
  for pid in $far_pid $socat_pid; do
    [ "$pid" -gt 0 ] && kill "$pid" 2>/dev/null || true
  done
  remove_work
}
make_work_dir cleanup
cd "$work"

cp "$pc" corvane_pc
"$patch_tool" corvane_pc transfer_mode=3 use_crc=1 baud_rate=2400 >/dev/null
mkdir -p drive far
python3 -c 'import random, sys; random.seed(21); open(sys.argv[1], "wb").write(bytes(range(256)) + bytes(random.randrange(256) for _ in range(24 * 1024 - 256)))' drive/DATA.BIN

socat -d -d pty,rawer,link="$work/near" pty,rawer,link="$work/far.pty" 2>socat.log &
socat_pid=$!
wait_until 30 test -e near -a -e far.pty || { echo "FAIL: socat made no pty pair: $(cat socat.log)" >&2; exit 1; }
near_device=$(readlink -f near)

timeout 600 python3 "$here/tty_far_end.py" far.pty near "$work/drive/DATA.BIN" far >far.ready 2>far.log &
far_pid=$!
wait_until 30 test -s far.ready || { echo "FAIL: the far end did not start: $(cat far.log)" >&2; exit 1; }

cat >keys <<'KEYS'
wait-for "Type ESCape for Menu" 20
type hello far\r
wait-for "far got: hello far" 20
type speed?\r
wait-for "near speed 2400 raw 8N1" 20
key Esc
wait 0.3
type b
wait-for "CR]" 20
type 38400\r
wait 0.5
type speed?\r
wait-for "near speed 38400 raw 8N1" 20
type send\r
wait-for "far runs sx" 20
key Esc
wait 0.3
type r
wait-for "File to receive:" 20
type got.bin\r
wait-for "Transfer complete" 120
type receive\r
wait-for "far runs rx" 20
key Esc
wait 0.3
type t
wait-for "File to send:" 20
type data.bin\r
wait-for "file transfer complete" 120
key Esc
wait 0.3
type x
wait 2
key Esc
wait 0.3
type -
wait 1
type bye\r
wait-for "far end done" 20
quit
KEYS

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The sanitizer's leak check cannot run under ptrace; every other test
# keeps it.
code=0
(cd drive && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" timeout 400 strace -f -y -tt --seccomp-bpf -e trace=ioctl -o "$work/strace.log" \
    "$work/corvane_pc" --headless --keys="$work/keys" --dump="$work/screen.txt" \
    --com1="tty:$work/near" >"$work/log.txt" 2>&1) || code=$?
if [ "$code" -eq 0 ]; then
  wait "$far_pid" || fail "the far end exit $?"
  far_pid=0
else
  fail "corvane_pc exit $code: $(tail -n 3 log.txt | tr '\n' ' ')"
fi

cmp drive/DATA.BIN drive/GOT.BIN && echo "ok: received from sx" || fail "received from sx"
cmp drive/DATA.BIN far/got.bin && echo "ok: sent to rx" || fail "sent to rx"

# The program's calls on its pty, in order: DTR cleared then set at least a
# second later, a break set then cleared at least half a second later.
if python3 - strace.log "$near_device" <<'PY'
import datetime, re, sys
log, device = sys.argv[1], sys.argv[2]
calls = []
for line in open(log):
    m = re.match(r'\d+ +(\d+):(\d+):([\d.]+) ioctl\(\d+<(.*?)>, (TIOCM\w+|TIOC[SC]BRK)(?:, \[(\w+)\])?', line)
    if m and m.group(4) == device:
        h, mi, s = int(m.group(1)), int(m.group(2)), float(m.group(3))
        calls.append((h * 3600 + mi * 60 + s, m.group(5), m.group(6)))
def after(kind, bits, start):
    return next((i for i in range(start, len(calls)) if calls[i][1:] == (kind, bits)), None)
problems = []
drop = after('TIOCMBIC', 'TIOCM_DTR', 0)
rise = after('TIOCMBIS', 'TIOCM_DTR', drop) if drop is not None else None
if rise is None:
    problems.append('no DTR clear followed by a DTR set')
elif calls[rise][0] - calls[drop][0] < 0.9:
    problems.append('DTR was down %.3f s' % (calls[rise][0] - calls[drop][0]))
on = after('TIOCSBRK', None, 0)
off = after('TIOCCBRK', None, on) if on is not None else None
if off is None:
    problems.append('no break set followed by a break clear')
elif calls[off][0] - calls[on][0] < 0.45:
    problems.append('the break lasted %.3f s' % (calls[off][0] - calls[on][0]))
if problems:
    print('  ' + '; '.join(problems) + ': %r' % calls, file=sys.stderr)
    sys.exit(1)
print('  DTR down %.2f s, break %.2f s' % (calls[rise][0] - calls[drop][0], calls[off][0] - calls[on][0]))
PY
then
  echo "ok: DTR drop and break on the program's pty"
else
  fail "DTR drop and break on the program's pty"
fi

if [ "$failures" -ne 0 ]; then
  echo "--- screen ---" >&2; cat screen.txt >&2 || true
  echo "--- far end ---" >&2; tail -n 20 far.log >&2 || true
  exit 1
fi
echo "tty line on a socat pty pair: ok"
