#!/usr/bin/env bash
# Benchmark, not a test: XMODEM transfers between corvane_pc and lrzsz over
# a noisy line, real clock. corvane_pc's exec line to sx (it receives) or to
# rx (it sends) runs through --line-noise=RATE,SEED, a new seed for every
# transfer, at 38400 bit/s; each file is 8 KiB of fresh random bytes.
#
# Every transfer is one of:
#   ok          the program reported success and the file arrived intact
#   failed      the program did not report success (it gave up, or was
#               still asking whether to keep trying when its time was up)
#   CORRUPTED   the program reported success and the file differs: the
#               fault this campaign looks for; never to be hidden
# The counts are printed per direction and check, with the time of the
# successful transfers. The far end's own verdict (sx's or rx's exit code)
# is reported beside them.
#
# usage: [COUNT=50] [RATE=1/700] [CHECKS="crc checksum"] [JOBS=6] \
#        bench/xmodem_noise_lrzsz.sh CORVANE_PC CORVANE_PATCH
set -euo pipefail
exe=$(realpath "$1"); patch_tool=$(realpath "$2")
count=${COUNT:-50} rate=${RATE:-1/700} checks=${CHECKS:-crc checksum} jobs=${JOBS:-6}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
require_tools lrzsz sx rx
make_work_dir

# One transfer: DIRECTION (receive or send), CHECK, NUMBER (also the seed).
# Writes "OUTCOME SECONDS FAR_END_CODE" to its directory's outcome file.
transfer() {
  local direction=$1 check=$2 n=$3
  local dir="$work/$direction-$check-$n" program="$work/corvane_$check"
  mkdir -p "$dir/far"
  head -c 8192 /dev/urandom >"$dir/SENT.BIN"
  # The far end's exit code lands in far/code.
  local line key prompt answer final got rx_flag=""
  [ "$check" = crc ] && rx_flag=-c
  if [ "$direction" = receive ]; then
    line="exec:sx $dir/SENT.BIN; echo \$? >$dir/far/code"
    key=r prompt="File to receive:" answer=got.bin final="Transfer complete" got="$dir/GOT.BIN"
  else
    # As in the interop test: rx flushes its tty's queues once it has
    # acknowledged the EOT, so it talks through pipes.
    line="exec:stty raw -echo; cd $dir/far && cat | (rx $rx_flag out.bin; echo \$? >code) | cat"
    key=t prompt="File to send:" answer=SENT.BIN final="file transfer complete" got="$dir/far/out.bin"
  fi
  local noisy="$dir/corvane"
  printf '#!/bin/sh\nexec %s --line-noise=%s,%d "$@"\n' "$program" "$rate" "$n" >"$noisy"
  chmod +x "$noisy"
  local started=$SECONDS outcome
  if run_corvane "$noisy" "$dir" "$line" "$key" "$prompt" "$answer" "$final" 240; then
    if python3 "$here/../tests/interop/same_but_padding.py" "$dir/SENT.BIN" "$got" 2>/dev/null; then
      outcome=ok
    else
      outcome=CORRUPTED
    fi
  else
    outcome=failed
  fi
  echo "$outcome $((SECONDS - started)) $(cat "$dir/far/code" 2>/dev/null || echo -)" >"$dir/outcome"
}

for check in $checks; do
  patched_copy "$work/corvane_$check" transfer_mode=3 baud_rate=38400 \
      use_crc=$([ "$check" = crc ] && echo 1 || echo 0)
done

started=$SECONDS
running=0
for check in $checks; do
  for direction in receive send; do
    for n in $(seq "$count"); do
      transfer "$direction" "$check" "$n" &
      running=$((running + 1))
      if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
    done
  done
done
wait

echo "XMODEM over --line-noise=$rate against lrzsz, 38400 bit/s, 8 KiB each, $((SECONDS - started)) s in all"
for check in $checks; do
  for direction in receive send; do
    python3 - "$work" "$direction" "$check" <<'PY'
import glob, os, sys
work, direction, check = sys.argv[1:]
outcomes = []
for path in glob.glob(os.path.join(work, '%s-%s-*' % (direction, check), 'outcome')):
    fields = open(path).read().split() + ['-']  # the far end's code may be missing
    outcomes.append((fields[0], int(fields[1]), fields[2] or '-'))
def count(o): return sum(1 for x in outcomes if x[0] == o)
ok_times = sorted(s for o, s, _ in outcomes if o == 'ok')
far_failed = sum(1 for o, _, f in outcomes if f.isdigit() and f != '0')
peer = 'sx' if direction == 'receive' else 'rx'
line = '%-8s %-8s %3d transfers: %3d ok, %3d failed cleanly, %d CORRUPTED' % (
    direction, check, len(outcomes), count('ok'), count('failed'), count('CORRUPTED'))
if ok_times:
    line += '; ok in %d s median, %d s at most' % (ok_times[len(ok_times) // 2], ok_times[-1])
line += '; %s exited non-zero %d times' % (peer, far_failed)
print(line)
PY
  done
done
