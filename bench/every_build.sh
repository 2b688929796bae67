#!/usr/bin/env bash
# Benchmark, not a test: the six builds side by side, one Markdown table per
# figure, with the date and the machine's load before and after.
#   - Idle CPU: idle_cpu.sh for each build (six at once, one process each):
#     headless, headless menu, headless /2, interactive (tmux), interactive
#     menu, interactive /2; utime + stime from /proc over the window.
#   - Receive and send CPU: an XMODEM-CRC transfer of BYTES random bytes at
#     the build's top rate, from lrzsz sx and to lrzsz rx on its exec line,
#     headless (the six builds at once, each its receive and then its
#     send). Time from the far end: the growth (first write to last,
#     measure_run.py) of the received file, or of a copy of the bytes rx
#     takes in, over the line's physical limit for the file's bytes in that
#     window (bytes x 10 / rate); the program's processor time over the same
#     window as a share of one core, and per KiB.
#   - Start-up: startup_bench.py (fork to the banner on an 80x25 pty),
#     median and slowest of five runs, one build after another.
#   - Peak memory: VmHWM from /proc at that start-up and over each transfer.
# A closing line lists each figure over its goal (idle under 1%, transfer
# CPU under 5%, start-up under 50 ms, peak memory under 16 MiB).
#
#   bench/every_build.sh [BUILD_DIR [IDLE_SECONDS [BYTES]]]
#
# BUILD_DIR (default build-bench under the project root, configured as
# Release when missing) has the six builds and corvane_patch built in it.
# IDLE_SECONDS defaults to 12 a run (ticks of 10 ms: 0.1% of a core over
# the 10 s window), BYTES to 16384. About three minutes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
here=$root/bench
build=${1:-$root/build-bench}
idle_seconds=${2:-12}
bytes=${3:-16384}
builds="corvane_pc corvane_bios corvane_ansi corvane_esc corvane_dec corvane_sanyo"

# The fastest rate each build's serial code can set: the BIOS services of
# corvane_bios and corvane_ansi stop at 9600, the Rainbow's table at 19200;
# corvane_sanyo's 9600 is a divisor of 12, about 9325 bit/s on the wire,
# so its time against a 9600 limit reads about 3% long.
top_rate() {
  case $1 in
    corvane_pc | corvane_esc) echo 38400 ;;
    corvane_dec) echo 19200 ;;
    *) echo 9600 ;;
  esac
}

if [ ! -d "$build" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
build=$(realpath "$build")
# shellcheck disable=SC2086
cmake --build "$build" -j6 --target $builds corvane_patch >/dev/null
patch_tool=$build/corvane_patch

. "$here/lib.sh"
require_tools lrzsz sx rx
require_tools tmux tmux
make_work_dir

load() {
  uptime | sed 's/.*load average: //'
}
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) processors, load average (1, 5, 15 min) before: $(load)"
echo

# Idle: the six builds at once, each its six runs one after another.
for b in $builds; do
  "$here/idle_cpu.sh" "$idle_seconds" "$build/$b" >"$work/$b.idle" 2>&1 &
done
wait
echo "Idle CPU, % of one core ($idle_seconds s runs, the first and last second left out; goal under 1%)"
echo
echo "| Build | headless | headless menu | headless /2 | interactive | interactive menu | interactive /2 |"
echo "|---|---|---|---|---|---|---|"
for b in $builds; do
  figures=$(grep -o '[0-9.]*% of one core' "$work/$b.idle" | cut -d% -f1 | tr '\n' ' ')
  [ "$(wc -w <<<"$figures")" = 6 ] || { echo "idle_cpu.sh on $b: $(tail -3 "$work/$b.idle")" >&2; exit 1; }
  # shellcheck disable=SC2086
  printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$b" $figures
done
echo

head -c "$bytes" /dev/urandom >"$work/data.bin"
xmodem_receive_keys "$work/receive.keys"
xmodem_send_keys "$work/send.keys" 0.5

# transfers BUILD: its receive from sx, then its send to rx, at its top
# rate; one line "RATE X SECONDS CPU PEAK_KIB GROWN_BYTES" for each in $work/BUILD.receive
# and $work/BUILD.send.
transfers() {
  local b=$1 rate dir figures x seconds grown cpu
  rate=$(top_rate "$b")
  dir=$work/$b
  mkdir -p "$dir/receive" "$dir/send/rx"
  exe=$build/$b
  patched_copy "$dir/corvane" transfer_mode=3 use_crc=1 baud_rate="$rate"
  figures=$(python3 "$here/measure_run.py" --cwd "$dir/receive" --watch "$dir/receive/GOT.BIN" \
      --until-size "$bytes" -- "$dir/corvane" --headless --keys="$work/receive.keys" \
      --com1="exec:sx -vv $work/data.bin" --com1-stderr=sx.err)
  cmp -s <(head -c "$bytes" "$dir/receive/GOT.BIN") "$work/data.bin" || { echo "$b: receive from sx failed" >&2; return 1; }
  read -r x seconds grown cpu < <(growth_figures "$rate" "$figures")
  echo "$rate $x $seconds $cpu $(figure peak_kib "$figures") $grown" >"$work/$b.receive"

  cp "$work/data.bin" "$dir/send/data.bin"
  # rx reports on its standard error (to a file) and flushes its terminal
  # once it has acknowledged the EOT, so it reads and writes through pipes.
  # rx writes its file in a few large pieces; what the program sends is
  # timed instead by the growth of a copy tee makes as the bytes come
  # (first block to the EOT), and counted as the file's bytes those blocks
  # carry (128 of each 133).
  figures=$(python3 "$here/measure_run.py" --cwd "$dir/send" --watch "$dir/send/wire.bin" \
      -- "$dir/corvane" --headless --keys="$work/send.keys" \
      --com1="exec:stty raw -echo; cd $dir/send/rx && tee ../wire.bin | rx -c got.bin | cat" --com1-stderr=rx.err)
  cmp -s "$dir/send/rx/got.bin" "$work/data.bin" || { echo "$b: send to rx failed" >&2; return 1; }
  local wire_bytes
  wire_bytes=$(figure growth_bytes "$figures")
  figures=${figures/growth_bytes=$wire_bytes/growth_bytes=$((wire_bytes * 128 / 133))}
  read -r x seconds grown cpu < <(growth_figures "$rate" "$figures")
  echo "$rate $x $seconds $cpu $(figure peak_kib "$figures") $grown" >"$work/$b.send"
}

pids=""
for b in $builds; do
  transfers "$b" &
  pids="$pids $!"
done
for pid in $pids; do
  wait "$pid" || exit 1
done

kib=$((bytes / 1024))
for direction in receive send; do
  if [ $direction = receive ]; then
    echo "Receive CPU: $kib KiB XMODEM-CRC from sx at the build's top rate (goal under 5%)"
  else
    echo "Send CPU: $kib KiB XMODEM-CRC to rx at the build's top rate (goal under 5%)"
  fi
  echo
  echo "| Build | bit/s | time (x the line limit) | CPU, % of one core | CPU, ms per KiB |"
  echo "|---|---|---|---|---|"
  for b in $builds; do
    read -r rate x seconds cpu _ grown <"$work/$b.$direction"
    awk -v b="$b" -v rate="$rate" -v x="$x" -v s="$seconds" -v cpu="$cpu" -v grown="$grown" 'BEGIN {
      printf "| %s | %d | %.2f s (%.3f x) | %.1f | %.2f |\n", b, rate, s, x, cpu, 10 * cpu * s / (grown / 1024) }'
  done
  echo
done

echo "Start-up to the banner on an 80x25 pty (five runs; goal under 50 ms)"
echo
echo "| Build | median | slowest | peak memory |"
echo "|---|---|---|---|"
# shellcheck disable=SC2046
python3 "$here/startup_bench.py" --table --runs 5 $(for b in $builds; do echo "$build/$b"; done) | tee "$work/startup"
echo

echo "Peak resident memory, MiB (VmHWM; goal under 16 MiB)"
echo
echo "| Build | interactive start-up | receive | send |"
echo "|---|---|---|---|"
for b in $builds; do
  start=$(grep "^| $b " "$work/startup" | awk -F'|' '{ print $5 }' | awk '{ print $1 }')
  read -r _ _ _ _ receive_kib _ <"$work/$b.receive"
  read -r _ _ _ _ send_kib _ <"$work/$b.send"
  awk -v b="$b" -v s="$start" -v r="$receive_kib" -v t="$send_kib" 'BEGIN {
    printf "| %s | %.1f | %.1f | %.1f |\n", b, s, r / 1024, t / 1024 }'
done
echo

echo "Load average after: $(load)"

# Every figure against its goal.
over=$(
  for b in $builds; do
    grep -o '[0-9.]*% of one core' "$work/$b.idle" | cut -d% -f1 |
        awk -v b="$b" '$1 >= 1 { n++; if ($1 > top) top = $1 }
          END { if (n) printf "%s idle in %d of 6 runs (up to %.1f%%)\n", b, n, top }'
    for direction in receive send; do
      awk -v b="$b" -v d="$direction" '$4 >= 5 { printf "%s %s CPU %.1f%%\n", b, d, $4 }
        $5 >= 16384 { printf "%s %s peak %.1f MiB\n", b, d, $5 / 1024 }' "$work/$b.$direction"
    done
  done
  awk -F'|' '{ gsub(/ /, ""); if ($3 + 0 >= 50) print $2 " start-up " $3; if ($5 + 0 >= 16) print $2 " peak " $5 }' "$work/startup"
)
if [ -z "$over" ]; then
  echo "Every figure is within its goal."
else
  echo "Over their goals: $(tr '\n' ';' <<<"$over" | sed 's/;$//; s/;/; /g')."
fi
