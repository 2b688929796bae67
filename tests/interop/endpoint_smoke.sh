#!/usr/bin/env bash
# A short real-clock run over every kind of line, side by side: exec and
# exec-raw, TCP, TELNET to telnetd, a serial device (one end of a socat pty
# pair, cat on the other), the loop-back plug, and the modem dialling a
# TCP host. Each run boots, sends a line of text, waits for it to come back
# from the far end (echoed or answered), then quits with 0. It is the
# endpoint check of the sanitizer build, which leaves the long transfers
# to the other build.
#
# usage: endpoint_smoke.sh CORVANE
set -euo pipefail
exe=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
telnetd=/usr/sbin/telnetd
[ -x "$telnetd" ] || { echo "FAIL: telnetd (inetutils-telnetd) is not installed" >&2; exit 1; }
. "$here/session.sh"
require_tools socat socat
helpers=()
stop_helpers() {
  local status=$? pid
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
  (exit "$status")
  finish_session
}
make_work_dir stop_helpers

# A TCP host that answers each line with "echo: LINE".
cat >"$work/echo_host.py" <<'PY'
import socket, sys
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(4)
print(server.getsockname()[1], flush=True)
while True:
    connection, _ = server.accept()
    seen = b""
    while True:
        data = connection.recv(4096)
        if not data:
            break
        seen += data
        while b"\r" in seen:
            line, seen = seen.split(b"\r", 1)
            connection.sendall(b"echo: " + line.strip(b"\n") + b"\r\n")
    connection.close()
PY
python3 "$work/echo_host.py" >"$work/echo_port" &
helpers+=($!)
wait_until 20 test -s "$work/echo_port" || { echo "FAIL: the echo host did not start" >&2; exit 1; }
echo_port=$(head -n 1 "$work/echo_port")

cat >"$work/login.sh" <<'SH'
#!/bin/sh
echo "telnet shell ready"
exec /bin/sh -i
SH
chmod +x "$work/login.sh"
python3 "$here/telnet_peer.py" inetd "$telnetd" -h -E "$work/login.sh" >"$work/telnet_port" \
    2>"$work/telnet_peer.log" &
helpers+=($!)
wait_until 20 test -s "$work/telnet_port" || { echo "FAIL: the telnet peer did not start" >&2; exit 1; }
telnet_port=$(head -n 1 "$work/telnet_port")

socat PTY,link="$work/serial",raw,echo=0 EXEC:cat 2>"$work/socat.log" &
helpers+=($!)
wait_until 20 test -e "$work/serial" || { echo "FAIL: socat made no pty" >&2; exit 1; }

# One run: after the banner the key-script lines given, then the text is
# sent and its answer awaited.
smoke() {  # NAME LINE SENT ANSWER [KEY-SCRIPT LINES BEFORE]...
  local name=$1 line=$2 sent=$3 answer=$4 dir="$work/$1" started=$SECONDS
  shift 4
  mkdir -p "$dir"
  {
    echo 'wait-for "Type ESCape for Menu" 20'
    printf '%s\n' "$@"
    echo "type $sent\\r"
    echo "wait-for \"$answer\" 20"
    echo 'quit'
  } >"$dir.keys"
  if (cd "$dir" && timeout 60 "$exe" --headless --keys="$dir.keys" --dump="$dir.screen" \
        --com1="$line" >"$dir.log" 2>&1); then
    echo "ok: $name ($((SECONDS - started)) s)"
  else
    echo "FAIL: $name: $(tail -n 2 "$dir.log" | tr '\n' ' ') $(grep -v '^ *$' "$dir.screen" 2>/dev/null | tail -n 3 | tr '\n' ' ')" >&2
    failures=1
  fi
}

failures=0
side_by_side exec smoke exec "exec:sh -i" 'echo smoke-$((6*7))' "smoke-42"
side_by_side exec-raw smoke exec-raw "exec-raw:cat" "raw text" "raw text"
side_by_side tcp smoke tcp "tcp:127.0.0.1:$echo_port" "over tcp" "echo: over tcp"
side_by_side telnet smoke telnet "telnet:127.0.0.1:$telnet_port" 'echo telnet-$((6*7))' "telnet-42" \
    'wait-for "telnet shell ready" 20'
side_by_side tty smoke tty "tty:$work/serial" "over a serial port" "over a serial port"
side_by_side loop smoke loop loop "looped back" "looped back"
side_by_side modem smoke modem modem "dialled" "echo: dialled" \
    "type ATDT tcp:127.0.0.1:$echo_port\\r" 'wait-for "CONNECT" 20'
all_cases_done

[ "$failures" -eq 0 ] || { echo "$failures endpoints failed" >&2; exit 1; }
echo "every endpoint: ok"
