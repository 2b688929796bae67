#!/usr/bin/env bash
# corvane_pc on a telnet: line to a real telnet server (inetutils telnetd,
# run inetd-style on a loopback port, with a shell in place of login), as a
# user meets it: what is typed comes back from the server's echo, the shell
# learns the terminal type and the screen size. The server is offered the
# program's own terminal type first; this one does not know the entry (the
# server looks only in the system's terminfo), so it asks again and takes
# the standard type offered next.
#
# usage: telnetd.sh CORVANE_PC
set -euo pipefail
exe=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
telnetd=/usr/sbin/telnetd
[ -x "$telnetd" ] || { echo "FAIL: telnetd (inetutils-telnetd) is not installed" >&2; exit 1; }
work=$(mktemp -d)
. "$here/telnet_peer.sh"
trap peer_cleanup EXIT
cd "$work"

# The shell after "login": one line to say that it runs, then interactive.
cat >login.sh <<'SH'
#!/bin/sh
echo "telnet shell ready"
exec /bin/sh -i
SH
chmod +x login.sh

start_peer inetd "$telnetd" -h -E "$work/login.sh"
# The typed line shows only if the server echoes it (the program is in full
# duplex); its quotes vanish from the command's output.
cat >keys <<'KEYS'
wait-for "Type ESCape for Menu" 20
wait-for "telnet shell ready" 30
type echo "[$TERM]" ab''cd; stty size\r
wait-for "echo \"[$TERM]\" ab''cd; stty size" 20
wait-for "[vt102] abcd" 20
wait-for "25 80" 20
key Esc
wait-for "Command:" 20
type q
KEYS
code=0
timeout -k 10 120 "$exe" --headless --keys=keys --dump=screen.txt \
    --com1="telnet:127.0.0.1:$port" >log.txt 2>&1 || code=$?
if [ "$code" -eq 0 ] && grep -qF '^@' screen.txt; then
  echo "FAIL: the NUL of opening the port was echoed" >&2
  code=1
fi
if [ "$code" -ne 0 ]; then
  echo "FAIL: exit $code: $(cat log.txt)" >&2
  echo "--- screen ---" >&2
  cat screen.txt peer.log >&2 || true
  exit 1
fi
echo "telnetd: ok"
