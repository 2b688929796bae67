#!/usr/bin/env bash
# corvane_pc's telnet through a real telnet server (inetutils telnetd with a
# shell for login), real clock, recorded on the wire by a socat relay in
# between:
#  - telnet:HOST:PORT, a terminal's client: BINARY is agreed both ways and
#    every other request of the server's that the client does not do is
#    refused on the wire; a random file of 258 XMODEM blocks goes from sx through the
#    server to the program and from the program through it to rx, exactly,
#    each 0xFF crossing as IAC IAC; the program's CRs cross bare (binary),
#    the server's as CR NUL (it turns its own binary off again while the
#    shell's terminal is not raw);
#  - the modem's call, the same client: the same options on the wire; a
#    file full of CR, CR LF, CR NUL and 0xFF crosses both ways, exactly,
#    each 0xFF as IAC IAC, the program's bare CRs as they are (binary), the
#    server's as CR NUL.
#
# usage: telnetd_wire.sh CORVANE_PC CORVANE_PATCH
set -euo pipefail
pc=$(realpath "$1"); patch_tool=$(realpath "$2")
telnetd=/usr/sbin/telnetd
[ -x "$telnetd" ] || { echo "FAIL: telnetd (inetutils-telnetd) is not installed" >&2; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
. "$here/session.sh"
. "$here/telnet_peer.sh"
require_tools socat socat
require_tools lrzsz sx rx
relay=0
cleanup() {
  [ "$relay" -gt 0 ] && kill "$relay" 2>/dev/null || true
  stop_peer
  remove_work
}
make_work_dir cleanup
cd "$work"

cp "$pc" corvane_pc
"$patch_tool" corvane_pc transfer_mode=3 use_crc=1 baud_rate=38400 >/dev/null
python3 - <<'PY'
import random
random.seed(31)
random_bytes = bytes(random.randrange(256) for _ in range(258 * 128))  # whole blocks: compared exactly
# Every way a CR can meet its neighbours, and 0xFF alone and doubled.
pieces = [b'\r', b'\r\n', b'\r\0', b'\r\r', b'\n\r', b'\xff', b'\xff\xff', b'\r\xff', b'\xff\r', b'\0']
rich = b''.join(random.choice(pieces) + bytes([random.randrange(256)]) for _ in range(3000))
for name, data in (('RANDOM.BIN', random_bytes), ('CRFF.BIN', rich[:4096])):
    open(name, 'wb').write(data)
PY

# The shell after "login" runs in far/, where the server side's files go.
cat >login.sh <<SH
#!/bin/sh
cd "$work/far"
echo "telnet shell ready"
exec /bin/sh -i
SH
chmod +x login.sh

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# One call through telnetd and the relay: NAME FILE [dial] (the modem dials
# the relay, else the program's line is telnet: to it). The far
# shell sends FILE with sx, then receives it with rx; their reports go to
# files, not into the transfer. rx flushes its terminal once it has
# acknowledged the EOT, so it reads and writes through pipes on a raw
# terminal, as on an exec line; the first key after the transfer ends the
# cat in front of it. (The quotes keep the echoed commands from showing
# the words waited for.)
call() {
  local name=$1 file=$2 dial=${3:-} line
  rm -rf far drive && mkdir -p far drive
  cp "$file" far/send.bin
  cp "$file" drive/send.bin
  start_peer inetd "$telnetd" -h -E "$work/login.sh"
  socat -d -d -r "$name.to-server" -R "$name.to-client" \
      TCP-LISTEN:0,bind=127.0.0.1 TCP:127.0.0.1:"$port" 2>"$name.relay.log" &
  relay=$!
  local relay_port=""
  wait_until 30 grep -q 'listening on .*:[0-9]*$' "$name.relay.log" &&
    relay_port=$(sed -n 's/.*listening on .*:\([0-9]*\)$/\1/p' "$name.relay.log")
  [ -n "$relay_port" ] || { fail "$name: the relay did not listen: $(cat "$name.relay.log")"; return; }
  {
    echo 'wait-for "Type ESCape for Menu" 20'
    if [ -n "$dial" ]; then
      echo "type ATDT 127.0.0.1:$relay_port\\r"
      echo 'wait-for "CONNECT 38400" 20'
    fi
    cat <<'KEYS'
wait-for "telnet shell ready" 30
type echo sx'' starts; sx send.bin 2>sx.err\r
wait-for "sx starts" 20
key Esc
wait 0.3
type r
wait-for "File to receive:" 20
type got.bin\r
wait-for "Transfer complete" 200
key Esc
wait 0.3
type !
type stty raw -echo; echo rx'' starts; cat | rx -c got.bin 2>rx.err | cat; stty sane; echo rx'' ended\r
wait-for "rx starts" 20
key Esc
wait 0.3
type t
wait-for "File to send:" 20
type send.bin\r
wait-for "file transfer complete" 200
type \r
wait-for "rx ended" 20
quit
KEYS
  } >"$name.keys"
  [ -n "$dial" ] && line=modem || line="telnet:127.0.0.1:$relay_port"
  local code=0
  (cd drive && timeout 600 "$work/corvane_pc" --headless --keys="$work/$name.keys" \
      --dump="$work/$name.screen" --com1="$line" >"$work/$name.log" 2>&1) || code=$?
  kill "$relay" 2>/dev/null || true
  wait "$relay" 2>/dev/null || true
  relay=0
  stop_peer
  if [ "$code" -ne 0 ]; then
    fail "$name: exit $code: $(tail -n 3 "$name.log" | tr '\n' ' ')"
    cat "$name.screen" >&2 || true
    return
  fi
  cmp "$file" drive/GOT.BIN && echo "ok: $name: received from sx" || fail "$name: received from sx"
  cmp "$file" far/got.bin && echo "ok: $name: sent to rx" || fail "$name: sent to rx"
}

call terminal RANDOM.BIN
python3 "$here/telnet_wire.py" options terminal terminal.to-server terminal.to-client \
    && echo "ok: terminal: options" || fail "terminal: options on the wire"
# telnetd agrees to binary both ways, then leaves its own output plain
# (WONT BINARY) while the shell's terminal is not raw: its CRs come as CR NUL.
python3 "$here/telnet_wire.py" escapes terminal.to-server terminal.to-client RANDOM.BIN binary nvt \
    && echo "ok: terminal: IAC IAC both ways, CR NUL from the server" || fail "terminal: escapes on the wire"

call modem CRFF.BIN dial
python3 "$here/telnet_wire.py" options terminal modem.to-server modem.to-client \
    && echo "ok: modem: options" || fail "modem: options on the wire"
python3 "$here/telnet_wire.py" escapes modem.to-server modem.to-client CRFF.BIN binary nvt \
    && echo "ok: modem: IAC IAC both ways, CR NUL from the server" || fail "modem: escapes on the wire"

[ "$failures" -eq 0 ] || { echo "$failures checks failed" >&2; exit 1; }
echo "telnet through telnetd on the wire: ok"
