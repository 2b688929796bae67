#!/usr/bin/env bash
# Benchmark, not a test: 64 KiB of random bytes and 64 KiB of English text,
# sent and received by corvane_pc with C-Kermit at the far end of its exec
# line (the program paces its own line), between two corvane_pc (the sender
# headless behind the receiver's exec line), and C-Kermit to C-Kermit over a
# wire paced the same way (a byte reaches the far end ten bit times after it
# was written, as from a UART); 9600 and 38400 bit/s; 94-byte packets, no
# windows, block check 1 everywhere. bench/wire_relay.c sits in the middle
# of every line and timestamps each byte as it passes; times are first SOH
# to last byte. Each is divided by the physical limit (file bytes x 10 / bit
# rate) and by what the line needs for the bytes that crossed it (both
# ways: one packet is in flight at a time). CPU: the receiving corvane_pc's
# user + system seconds (between two corvanes too).
#
# usage: [RATES="9600 38400"] bench/kermit_bench.sh CORVANE_PC CORVANE_PATCH
set -euo pipefail
exe=$(realpath "$1"); patch_tool=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
require_tools ckermit kermit
require_tools gcc cc
make_work_dir
cc -O2 -o "$work/wire_relay" "$here/wire_relay.c" -lutil
relay="$work/wire_relay"

head -c 65536 /dev/urandom >"$work/RANDOM.BIN"
python3 - "$work/TEXT.TXT" <<'PY'
import glob, sys
text = b''.join(open(f, 'rb').read() for f in sorted(glob.glob('/usr/share/common-licenses/*'))
                if not f.endswith('.gz'))
while len(text) < 65536:
    text += text
open(sys.argv[1], 'wb').write(text[:65536].replace(b'\r\n', b'\n').replace(b'\n', b'\r\n')[:65536])
PY
settings='set transfer mode manual
set file type binary
set streaming off
set block-check 1
set window 1
set receive packet-length 94
set reliable off'
printf '%s\nsend \\%%1\nexit\n' "$settings" >"$work/send.ksc"
printf '%s\nreceive\nexit\n' "$settings" >"$work/receive.ksc"

# report WHAT RATE LOG [CPU]: from the relay's log, the first SOH either
# way to the last byte, and the bytes that crossed each way.
report() {
  python3 - "$@" <<'PY'
import sys
what, rate, log = sys.argv[1], int(sys.argv[2]), sys.argv[3]
cpu = sys.argv[4] if len(sys.argv) > 4 else ''
start, end, counts = None, None, {'a': 0, 'b': 0}
for line in open(log):
    at, direction, value = line.split()[:3]
    if at == 'cpu':
        continue
    at = int(at) / 1e9
    if start is None and int(value, 16) == 1:
        start = at
    end = at
    counts[direction] += 1
t = end - start
limit = 65536 * 10 / rate
need = (counts['a'] + counts['b']) * 10 / rate
print('%-34s %5d bit/s: %6.1f s  %.2f x limit  %.3f x line need (%d + %d bytes)%s'
      % (what, rate, t, t / limit, t / need, counts['a'], counts['b'], ('  cpu %s s' % cpu) if cpu else ''))
PY
}

# corvane DIR RATE KEY PROMPT ANSWER FINAL LINE: one headless run in DIR;
# prints the program's CPU seconds.
corvane() {
  local dir=$1 rate=$2 key=$3 prompt=$4 answer=$5 final=$6 line=$7 figures
  write_session_keys "$dir/keys" "$key" "$prompt" "$answer" "$final" 600 2
  patched_copy "$dir/corvane" transfer_mode=5 baud_rate=$rate
  figures=$(python3 "$here/measure_run.py" --cwd "$dir" -- ./corvane --headless --keys=keys "--com1=$line")
  printf '%.1f\n' "$(figure cpu_s "$figures")"
}

for rate in ${RATES:-9600 38400}; do
  for name in RANDOM.BIN TEXT.TXT; do
    d="$work/$rate-$name-receive"; mkdir -p "$d"
    cpu=$(corvane "$d" $rate r "Disk or directory" "*" "All Files Recieived" \
      "exec:cd $work && exec $relay $d/line.log kermit $work/send.ksc -Y -H -q = $name")
    cmp -s "$work/$name" "$d/$name" || { echo "receive of $name at $rate differs" >&2; exit 1; }
    report "corvane_pc receives $name" $rate "$d/line.log" "$cpu"

    d="$work/$rate-$name-send"; mkdir -p "$d/rx"; cp "$work/$name" "$d/"
    cpu=$(corvane "$d" $rate t "File(s) to send" "$name" "All Files Sent OK" \
      "exec:cd $d/rx && exec $relay $d/line.log kermit $work/receive.ksc -Y -H -q")
    cmp -s "$work/$name" "$(find "$d/rx" -iname "$name")" || { echo "send of $name at $rate differs" >&2; exit 1; }
    report "corvane_pc sends $name" $rate "$d/line.log" "$cpu"

    # corvane_pc to corvane_pc: the sender headless behind the receiver's
    # exec line, through the relay.
    d="$work/$rate-$name-corvanes"; mkdir -p "$d/sender"; cp "$work/$name" "$d/sender/"
    patched_copy "$d/sender/corvane" transfer_mode=5 baud_rate=$rate
    write_session_keys "$d/sender/keys" t "File(s) to send" "$name" "All Files Sent OK" 600 2
    cpu=$(corvane "$d" $rate r "Disk or directory" "*" "All Files Recieived" \
      "exec-raw:cd $d/sender && exec $relay $d/line.log ./corvane --headless --keys=keys --com1=tty:/dev/tty")
    cmp -s "$work/$name" "$d/$name" || { echo "corvane to corvane of $name at $rate differs" >&2; exit 1; }
    report "corvane_pc to corvane_pc $name" $rate "$d/line.log" "$cpu"

    d="$work/$rate-$name-ckermit"; mkdir -p "$d"
    (cd "$work" && "$relay" "$d/line.log" --pace $rate \
      kermit "$work/send.ksc" -Y -H -q = "$name" --- \
      sh -c "cd $d && exec kermit $work/receive.ksc -Y -H -q")
    cmp -s "$work/$name" "$d/$name" || { echo "C-Kermit to C-Kermit of $name at $rate differs" >&2; exit 1; }
    report "C-Kermit to C-Kermit $name" $rate "$d/line.log"
  done
done
