#!/usr/bin/env bash
# corvane_pc and corvane_esc on a telnet: line to a real telnet server
# (inetutils telnetd, run inetd-style on a loopback port, with a shell in
# place of login), as a user meets it: what is typed comes back from the
# server's echo, the shell learns the terminal type and the screen size.
# The server is offered the program's own terminal type first; this one
# does not know the entry (the server looks only in the system's
# terminfo), so it asks again and takes the standard type offered next.
# Each build tells the server its own screen's size, and the command of an
# exec: line sees the same size: 25 rows on the PC, 24 on the escape
# console.
#
# usage: telnetd.sh CORVANE_PC CORVANE_ESC
set -euo pipefail
pc=$(realpath "$1")
esc=$(realpath "$2")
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

fail() { echo "FAIL: $*" >&2; exit 1; }
builds=(
  # build        executable  rows  columns  (of its screen)
  "corvane_pc    $pc         25    80"
  "corvane_esc   $esc        24    80"
)
for row in "${builds[@]}"; do
  read -r build exe rows columns <<<"$row"
  size="$rows $columns"  # as stty size shows it

  start_peer inetd "$telnetd" -h -E "$work/login.sh"
  # The typed line shows only if the server echoes it (the program is in
  # full duplex); its quotes vanish from the command's output.
  cat >keys <<KEYS
wait-for "Type ESCape for Menu" 20
wait-for "telnet shell ready" 30
type echo "[\$TERM]" ab''cd; stty size\r
wait-for "echo \"[\$TERM]\" ab''cd; stty size" 20
wait-for "[vt102] abcd" 20
wait-for "$size" 20
key Esc
wait-for "Command:" 20
type q
KEYS
  code=0
  timeout -k 10 120 "$exe" --headless --keys=keys --dump=screen.txt \
      --com1="telnet:127.0.0.1:$port" >log.txt 2>&1 || code=$?
  stop_peer
  if [ "$code" -eq 0 ] && grep -qF '^@' screen.txt; then
    fail "$build: the NUL of opening the port was echoed"
  fi
  if [ "$code" -ne 0 ]; then
    echo "--- screen ---" >&2
    cat screen.txt peer.log >&2 || true
    fail "$build on telnet: exit $code: $(cat log.txt)"
  fi
  echo "ok: $build tells telnetd its screen is $size"

  # The command answers a typed line, so that its answer comes once the
  # program is up and showing what arrives.
  cat >keys <<KEYS
wait-for "Type ESCape for Menu" 20
type go\r
wait-for "size [$size]" 20
key Esc
wait-for "Command:" 20
type q
KEYS
  code=0
  timeout -k 10 120 "$exe" --headless --keys=keys --dump=screen.txt \
      --com1='exec:read answer; echo "size [$(stty size)]"; exec cat' >log.txt 2>&1 || code=$?
  [ "$code" -eq 0 ] || fail "$build on exec: exit $code: $(cat log.txt) $(cat screen.txt)"
  echo "ok: $build gives an exec: command a screen of $size"
done
echo "telnetd: ok"
