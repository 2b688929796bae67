#!/usr/bin/env bash
# Text transfers of corvane_pc against real hosts in the real clock
# (headless, on exec lines):
#  - a 64 KiB text file uploaded to `cat > got.txt` at 9600 and 38400 bit/s;
#    the time runs from the host file's first growth to its last, over the
#    bytes that arrived meanwhile;
#  - a 1 MiB text download from `cat` at 38400 bit/s; the time runs from the
#    host's start to the saved file's last write; every byte is compared.
# Each time is divided by the line's physical limit (bytes x 10 / rate), and
# the processor time corvane_pc used over the same window is given.
#   bench/text_transfer_bench.sh CORVANE_PC [DOWNLOAD_BYTES]
set -euo pipefail
exe=$(realpath "$1")
download_bytes=${2:-1048576}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The menu steps shared by every run: line speed and the ASCII mode.
setup_keys() {
  cat <<KEYS
wait-for ESCape 30
key Esc
wait 0.5
type b
wait 0.5
type $1\r
wait 1
key Esc
wait 0.5
type n
wait 0.5
type a\r
wait 1
KEYS
}

report() {  # label, rate, elapsed bytes cpu
  awk -v label="$1" -v rate="$2" -v t="$3" -v bytes="$4" -v cpu="$5" 'BEGIN {
    limit = bytes * 10 / rate
    printf "%-30s at %5d bit/s: %7.1f s for %7d bytes, %.2f x the line limit, CPU %.1f s (%.0f%%)\n",
           label, rate, t, bytes, t / limit, cpu, 100 * cpu / t }'
}

# 64 KiB of CR LF lines; the host's file holds each with LF.
python3 - "${UPLOAD_BYTES:-65536}" <<'PY'
import sys
size = int(sys.argv[1])
lines, n = [], 0
while n < size:
    line = 'upload benchmark line %05d: the quick brown fox jumps over it' % len(lines)
    lines.append(line)
    n += len(line) + 2
data = ''.join(l + '\r\n' for l in lines)[:size - 2] + '\r\n'
open('UP.TXT', 'wb').write(data.encode())
open('expected_up.txt', 'wb').write(data.replace('\r\n', '\n').encode())
PY

for rate in 9600 38400; do
  rm -f got.txt
  { setup_keys $rate; cat <<KEYS
type cat > got.txt\r
wait 1
key Esc
wait 0.5
type t
wait 0.5
type up.txt\r
wait-for "Text File: UP.TXT" 900
wait 1
key C-d
wait 1
key Esc
wait 0.5
type q
KEYS
  } > up.keys
  "$exe" --headless --keys=up.keys --com1=exec:'bash --norc --noprofile' &
  pid=$!
  read -r t bytes cpu < <(python3 "$here/file_growth.py" $pid got.txt "$(stat -c %s expected_up.txt)")
  wait $pid
  cmp -s got.txt expected_up.txt || echo "upload at $rate: THE HOST'S FILE DIFFERS"
  report "64 KiB upload to cat" $rate "$t" "$bytes" "$cpu"
done

# Lines of 62 characters: 64 bytes each on the line (the pty adds the CR).
python3 - "$download_bytes" <<'PY'
import sys
count = int(sys.argv[1]) // 64
lines = ['download benchmark line %07d %s' % (i, 'x' * 30) for i in range(count - 1)]
lines.append('END-OF-BENCH'.ljust(62, '.'))
open('big.txt', 'w').write(''.join(l + '\n' for l in lines))
open('expected_big.txt', 'w', newline='').write(''.join(l + '\r\n' for l in lines))
PY
rm -f go SAVED.TXT
{ setup_keys 38400; cat <<KEYS
key Esc
wait 0.5
type r
wait 0.5
type saved.txt\r
wait-for END-OF-BENCH 3600
wait 1
key Esc
wait 0.5
type y
wait 1
key Esc
wait 0.5
type q
KEYS
} > down.keys
"$exe" --headless --keys=down.keys \
  --com1=exec:'while [ ! -e go ]; do sleep 0.01; done; cat big.txt; sleep 3600' &
pid=$!
until [ -e SAVED.TXT ]; do sleep 0.05; done
sleep 0.5
python3 "$here/file_growth.py" $pid SAVED.TXT "$(stat -c %s expected_big.txt)" go > down.txt &
growth=$!
sleep 0.2
touch go
wait $growth
read -r t bytes cpu < down.txt
wait $pid
cmp -s SAVED.TXT expected_big.txt && lost="no byte lost" || lost="BYTES LOST OR CHANGED"
report "1 MiB download from cat ($lost)" 38400 "$t" "$bytes" "$cpu"
