#!/usr/bin/env bash
# Bad host input is reported in one line on stderr with a non-zero exit,
# before the terminal is taken over (stdout stays empty: no screen drawn).
set -uo pipefail
exe=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

check() {
  local expect_code=$1 pattern=$2; shift 2
  local out err code
  out=$("$exe" "$@" 2>"$work/err" </dev/null)
  code=$?
  err=$(cat "$work/err")
  if [ "$code" -ne "$expect_code" ] || [ "$(printf '%s\n' "$err" | wc -l)" -ne 1 ] ||
     ! grep -q -- "$pattern" <<<"$err" || [ -n "$out" ]; then
    echo "FAIL: $* -> exit $code, stderr: $err, stdout: ${#out} bytes" >&2
    failures=$((failures + 1))
  fi
}

echo "wait 1" > "$work/keys"
headless=(--headless --keys="$work/keys")

check 2 "unknown option" --colour=red
check 2 "clock" --clock=slow
check 2 "memory" --memory=lots
check 1 "terminal" --com1=loop
check 1 "127.0.0.1" "${headless[@]}" --com1=tcp:127.0.0.1:1
check 1 "nowhere.invalid" "${headless[@]}" --com1=telnet:nowhere.invalid:23
check 1 "/dev/nonexistent-serial" "${headless[@]}" --com1=tty:/dev/nonexistent-serial
check 2 "no-such-dir" "${headless[@]}" --drive=D:no-such-dir
check 1 "no-such-command-xyz" "${headless[@]}" --com1=exec:no-such-command-xyz
check 1 "/nonexistent/keys" --headless --keys=/nonexistent/keys
# Options given twice are refused rather than one of them dropped unseen.
check 2 "^corvane_pc: --com1 given twice$" --com1=loop --com1=exec:true
check 2 "^corvane_pc: --com2 given twice$" --com2=loop --com2=loop
check 2 "^corvane_pc: --memory given twice$" --memory=64K --memory=32K
check 2 "^corvane_pc: --drive C: given twice$" --drive=C:. --drive=c:.
check 2 "^corvane_pc: --line-noise wants RATE\[,SEED\]" --line-noise=0.5,seven
# TCP ports: a number from 1 to 65535, or a service name.
check 1 "COM1: port 70000 is not from 1 to 65535" "${headless[@]}" --com1=tcp:127.0.0.1:70000
check 1 "COM2: port 0 is not from 1 to 65535" "${headless[@]}" --com2=telnet:127.0.0.1:0
check 1 "port 123456789012345678901 is not" "${headless[@]}" --com1=tcp:127.0.0.1:123456789012345678901
check 1 "no-such-service" "${headless[@]}" --com1=tcp:127.0.0.1:no-such-service

[ "$failures" -eq 0 ] && echo "bad host input: ok"
exit "$failures"
