#!/usr/bin/env bash
# Benchmark, not a test: what the BIOS serial build's unbuffered line costs.
#
# 1. A 64 KiB file received by corvane_bios from lrzsz sx (XMODEM, CRC) at
#    each rate of its table, fastest first, until one completes without a
#    retry: sx's own log (-vv) counts the retries, cmp checks the bytes.
#    Prints the time (from sx's rate figure) and the processor time of the
#    run (utime + stime, /usr/bin/time).
# 2. Terminal mode at 9600 bit/s under steady scrolling: a peer writes full
#    80-column lines for SECONDS, capture (C) saves what the program took;
#    bytes lost per second = (bytes sent - bytes captured) / seconds.
#
# usage: bench/bios_line_bench.sh CORVANE_BIOS CORVANE_PATCH [SECONDS]
set -euo pipefail
exe=$(realpath "$1"); patch_tool=$(realpath "$2"); seconds=${3:-20}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
require_tools lrzsz sx
make_work_dir
head -c 65536 /dev/urandom >"$work/data.bin"
bytes=65536

for rate in 9600 2400 1200 300; do
  dir="$work/$rate"; mkdir -p "$dir"
  patched_copy "$dir/corvane" transfer_mode=3 use_crc=1 baud_rate=$rate
  xmodem_receive_keys "$dir/keys" 3000
  (cd "$dir" && /usr/bin/time -f '%U %S' -o cpu.txt ./corvane --headless --keys=keys \
      --com1="exec:sx -vv $work/data.bin" --com1-stderr=sx.err >/dev/null 2>&1) || true
  ok=no
  cmp -s <(head -c $bytes "$dir/GOT.BIN" 2>/dev/null) "$work/data.bin" && ok=yes
  retries=$(tr '\r' '\n' <"$dir/sx.err" | grep -a -c -i 'retry' || true)
  bps=$(sx_bps "$dir/sx.err")
  read -r user sys <"$dir/cpu.txt" || { user=0; sys=0; }
  python3 -c "
bps = float('${bps:-0}' or 0); t = $bytes / bps if bps else float('nan')
print('corvane_bios receives 64 KiB from sx at %4d bit/s: intact %s, %s retries, %.1f s (%.2f x the line limit), cpu %.2f s' % ($rate, '$ok', '$retries', t, t / ($bytes * 10 / $rate), $user + $sys))"
  if [ "$ok" = yes ] && [ "$retries" = 0 ]; then
    echo "largest rate without a retry: $rate bit/s"
    break
  fi
done

# Terminal mode under scrolling at 9600 bit/s.
dir="$work/scroll"; mkdir -p "$dir"
patched_copy "$dir/corvane" baud_rate=9600
cat >"$dir/peer.py" <<'PY'
import sys, time
seconds = float(sys.argv[1])
time.sleep(3)  # the program opens the line and starts capture
sent = 0
line = 0
end = time.time() + seconds
while time.time() < end:
    text = ('%06d ' % line + 'abcdefghijklmnopqrstuvwxyz' * 3)[:78] + '\r\n'
    sys.stdout.write(text)
    sys.stdout.flush()
    sent += len(text)
    line += 1
    time.sleep(len(text) * 10 / 9600)  # the line's own pace
open('sent.txt', 'w').write(str(sent))
time.sleep(30)
PY
cat >"$dir/keys" <<KEYS
wait-for "Type ESCape for Menu" 20
key Esc
wait 0.3
type c
wait-for "File to put text in:" 20
type cap.log\r
wait $((seconds + 6))
key Esc
wait 0.3
type s
wait-for "Text collection stopped" 20
quit
KEYS
(cd "$dir" && /usr/bin/time -f '%U %S' -o cpu.txt ./corvane --headless --keys=keys \
    --com1="exec-raw:cd $dir && exec python3 peer.py $seconds" >/dev/null 2>&1) || true
sent=$(cat "$dir/sent.txt" 2>/dev/null || echo 0)
captured=$(tr -d '\r\n' <"$dir/CAP.LOG" 2>/dev/null | wc -c)
sent_text=$(python3 -c "print($sent - 2 * ($sent // 80))")  # without CR LF
read -r user sys <"$dir/cpu.txt" || { user=0; sys=0; }
python3 -c "
lost = $sent_text - $captured
print('terminal mode at 9600 bit/s, %d s of scrolling: %d text bytes sent, %d captured, %.1f bytes lost per second, cpu %.2f s' % ($seconds, $sent_text, $captured, lost / $seconds, $user + $sys))"
