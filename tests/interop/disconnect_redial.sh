#!/usr/bin/env bash
# Disconnect (X) on each build, real clock: the exec line's command is hung
# up when the program drops DTR (its trap records the SIGHUP and it ends),
# and the line is dialled again (the command started anew) once DTR is back
# and a key is typed.
#
# usage: disconnect_redial.sh CORVANE_EXECUTABLE...
set -euo pipefail
. "$(dirname "$0")/session.sh"
make_work_dir

cat >"$work/line.sh" <<'SH'
#!/bin/sh
echo start >>"$1"
# A hang-up may come as two signals (the one sent, and the pty's closing):
# the first is recorded, the second ignored.
trap 'trap "" HUP; echo hangup >>"$1"; exit 0' HUP
while :; do sleep 0.1; done
SH
chmod +x "$work/line.sh"
cat >"$work/keys" <<'KEYS'
wait-for "Type ESCape for Menu" 20
wait 1
key Esc
wait 0.3
type x
wait 3
type a
wait 3
quit
KEYS

failures=0
for exe in "$@"; do
  exe=$(realpath "$exe")
  name=$(basename "$exe")
  log="$work/$name.log"
  if ! (cd "$work" && timeout 60 "$exe" --headless --keys="$work/keys" --dump="$work/$name.screen" \
        --com1="exec:$work/line.sh $log" >"$work/$name.out" 2>&1); then
    echo "FAIL: $name did not run: $(cat "$work/$name.out")" >&2
    failures=$((failures + 1))
    continue
  fi
  got=$(tr '\n' ' ' <"$log")
  starts=$(grep -c '^start$' "$log" || true)
  hangups=$(grep -c '^hangup$' "$log" || true)
  # Two commands (the first hung up, the second dialled after it); the
  # first one's trap may be slower than the redial on a busy machine, and
  # the second is hung up too when the run ends.
  if [ "$starts" = 2 ] && [ "$hangups" -ge 1 ]; then
    echo "ok: $name hangs up and redials"
  else
    echo "FAIL: $name: the line's command saw: $got" >&2
    head -n 3 "$work/$name.screen" >&2 2>/dev/null || true
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "disconnect and redial: ok"
