#!/usr/bin/env bash
# Benchmark, not a test: how much host time and processor time the fast
# clock needs for XMODEM-CRC.
#   - corvane_pc to corvane_pc, both --clock=fast --headless, the sender
#     behind the receiver's exec line: 64 KiB of random bytes at 9600 and
#     38400 bit/s (the rates only set the virtual character times), ROUNDS
#     runs each (default 5);
#   - for scale, lrzsz sx to rx over pipes, unpaced (bench/wire_relay.c);
#   - with PROGRAM_TESTS (build/tests/program_tests), the noisy-line
#     campaign's XMODEM-CRC tests (200 transfers each way, one corvane
#     against a far end in the same process).
# Every figure is taken from outside: the wall time from fork to the
# exit of the whole process tree, and the user + system time of every
# process in it from wait4() (the receiver waits for its exec line, so the
# sender is in its figure). KB/s is 65536 bytes over the wall time; CPU is
# ms per KiB of both ends together. Median of the rounds, and the range.
# A run whose file did not arrive (each fast clock runs on while it waits
# for the other) is reported with both ends' status lines, counted and
# run again.
#
# usage: [ROUNDS=5] [RATES="9600 38400"] bench/fast_clock_bench.sh CORVANE_PC CORVANE_PATCH [PROGRAM_TESTS]
set -euo pipefail
exe=$(realpath "$1"); patch_tool=$(realpath "$2")
program_tests=${3:+$(realpath "$3")}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
require_tools lrzsz sx rx
require_tools gcc cc
make_work_dir
cc -O2 -o "$work/wire_relay" "$here/wire_relay.c" -lutil
relay="$work/wire_relay"
bytes=65536
rounds=${ROUNDS:-5}
head -c $bytes /dev/urandom >"$work/data.bin"

# timed DIR COMMAND...: runs COMMAND in DIR; prints "WALL_S CPU_S", the
# whole tree's processor time from wait4().
timed() {
  python3 - "$@" <<'PY'
import os, subprocess, sys, time
cwd, command = sys.argv[1], sys.argv[2:]
start = time.monotonic()
child = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
_, status, usage = os.wait4(child.pid, 0)
wall = time.monotonic() - start
print('%.4f %.4f %d' % (wall, usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status)))
PY
}

# summary LABEL FILE: the median and range of the "WALL CPU" lines in FILE.
summary() {
  python3 - "$1" "$2" $bytes <<'PY'
import statistics, sys
label, path, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
runs = [tuple(map(float, line.split()[:2])) for line in open(path)]
walls = [w for w, _ in runs]
cpus = [c for _, c in runs]
kib = size / 1024
rate = lambda w: size / 1000 / w
print('%-36s wall %.3f s (%.3f-%.3f)  %5.0f KB/s (%.0f-%.0f)  CPU %.2f ms/KiB (%.2f-%.2f)  %d runs'
      % (label, statistics.median(walls), min(walls), max(walls), rate(statistics.median(walls)),
         rate(max(walls)), rate(min(walls)), 1000 * statistics.median(cpus) / kib,
         1000 * min(cpus) / kib, 1000 * max(cpus) / kib, len(runs)))
PY
}

for rate in ${RATES:-9600 38400}; do
  dir="$work/$rate"
  mkdir -p "$dir/receiver" "$dir/sender"
  patched_copy "$dir/corvane" transfer_mode=3 use_crc=1 baud_rate=$rate
  cp "$work/data.bin" "$dir/sender/DATA.BIN"
  # Each fast clock runs on while it waits for the other: the side that
  # waits can see a quarter of an hour pass where the line takes a minute,
  # so the key scripts wait ten hours of machine time rather than the
  # usual ten minutes (a run that fails still ends in a few seconds).
  xmodem_receive_keys "$dir/receive.keys" 36000
  xmodem_send_keys "$dir/send.keys" 1 36000
  : >"$dir/runs"
  failed=0
  while [ "$(wc -l <"$dir/runs")" -lt "$rounds" ]; do
    rm -f "$dir/receiver/GOT.BIN"
    timed "$dir/receiver" "$dir/corvane" --headless --clock=fast --keys="$dir/receive.keys" \
        --dump="$dir/receiver.screen" \
        "--com1=exec-raw:cd $dir/sender && exec $dir/corvane --headless --clock=fast --keys=$dir/send.keys --dump=$dir/sender.screen --com1=tty:/dev/tty" \
        >"$dir/run"
    if cmp -s "$dir/receiver/GOT.BIN" "$work/data.bin"; then
      cat "$dir/run" >>"$dir/runs"
      continue
    fi
    # Each fast clock runs on while it waits for the other, so a far end
    # kept from running for a few hundred microseconds of host time can
    # use up the other's tries. Such a run is counted, not timed.
    failed=$((failed + 1))
    echo "a run at $rate failed; the receiver's and the sender's status:" >&2
    sed -n 2,4p "$dir/receiver.screen" >&2
    sed -n 2,4p "$dir/sender.screen" >&2
    [ $failed -le "$rounds" ] || { echo "corvane to corvane at $rate failed $failed times" >&2; exit 1; }
  done
  [ $failed -eq 0 ] || echo "  ($failed failed runs at $rate not counted)"
  summary "$(basename "$exe") to itself, fast, $rate" "$dir/runs"
done

mkdir -p "$work/lrzsz"
: >"$work/lrzsz.runs"
for _ in $(seq "$rounds"); do
  rm -f "$work/lrzsz/got.bin"
  timed "$work/lrzsz" "$relay" "$work/lrzsz.log" --pipes sx "$work/data.bin" --- rx -c got.bin >>"$work/lrzsz.runs"
  cmp -s <(head -c $bytes "$work/lrzsz/got.bin") "$work/data.bin" || { echo "sx to rx failed" >&2; exit 1; }
done
summary "sx to rx over pipes, unpaced" "$work/lrzsz.runs"

if [ -n "$program_tests" ]; then
  for test in TheProgramReceives TheProgramSends; do
    : >"$work/campaign.runs"
    for _ in $(seq "$rounds"); do
      timed "$work" "$program_tests" "--gtest_filter=Protocols/NoisyLineCampaign.$test/XMODEMCRC" \
          >>"$work/campaign.runs"
      [ "$(tail -1 "$work/campaign.runs" | cut -d' ' -f3)" = 0 ] || { echo "campaign $test failed" >&2; exit 1; }
    done
    python3 - "$test" "$work/campaign.runs" <<'PY'
import statistics, sys
runs = [tuple(map(float, line.split()[:2])) for line in open(sys.argv[2])]
print('%-36s wall %.3f s (%.3f-%.3f)  CPU %.3f s  %d runs'
      % ('noisy campaign, XMODEM-CRC, ' + sys.argv[1].replace('TheProgram', '').lower(),
         statistics.median(w for w, _ in runs), min(w for w, _ in runs), max(w for w, _ in runs),
         statistics.median(c for _, c in runs), len(runs)))
PY
  done
fi
