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
# console. A modem call to the server (ATDT HOST:PORT from one build, a
# number from the phonebook from the other) is the same telnet client: the
# same echo, terminal type and size.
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
  # build        executable  rows  columns  (of its screen)  modem call
  "corvane_pc    $pc         25    80                        modem"
  "corvane_esc   $esc        24    80                        phonebook"
)
# A session with the server: the shell's echo of a typed command line, its
# terminal type and screen size. HOW the program reaches the server: a
# telnet: line, or a modem dialing its address or its phonebook number.
telnet_session() {  # BUILD EXE SIZE HOW
  local build=$1 exe=$2 size=$3 how=$4 line dial=""
  start_peer inetd "$telnetd" -h -E "$work/login.sh"
  case $how in
    telnet) line="telnet:127.0.0.1:$port" ;;
    modem) line=modem dial="ATDT127.0.0.1:$port" ;;
    phonebook)
      echo "555-0123 127.0.0.1:$port" >phones.txt
      line=modem:phones.txt dial="ATDT 555-0123"
      ;;
  esac
  {
    echo 'wait-for "Type ESCape for Menu" 20'
    if [ -n "$dial" ]; then
      # At 9600 bit/s rather than the program's 300, to be quick.
      cat <<KEYS
key Esc
wait-for "Command:" 20
type b
wait-for "9600, CR]" 20
type 9600\r
wait-for "9600 baud" 20
type $dial\r
wait-for "CONNECT 9600" 20
KEYS
    fi
    # The typed line shows only if the server echoes it (the program is in
    # full duplex); its quotes vanish from the command's output.
    cat <<KEYS
wait-for "telnet shell ready" 30
type echo "[\$TERM]" ab''cd; stty size\r
wait-for "echo \"[\$TERM]\" ab''cd; stty size" 20
wait-for "[vt102] abcd" 20
wait-for "$size" 20
key Esc
wait-for "Command:" 20
type q
KEYS
  } >keys
  local code=0
  timeout -k 10 120 "$exe" --headless --keys=keys --dump=screen.txt \
      --com1="$line" >log.txt 2>&1 || code=$?
  stop_peer
  if [ "$code" -eq 0 ] && grep -qF '^@' screen.txt; then
    fail "$build: the NUL of opening the port was echoed"
  fi
  if [ "$code" -ne 0 ]; then
    echo "--- screen ---" >&2
    cat screen.txt peer.log >&2 || true
    fail "$build on $line $dial: exit $code: $(cat log.txt)"
  fi
}

for row in "${builds[@]}"; do
  read -r build exe rows columns call <<<"$row"
  size="$rows $columns"  # as stty size shows it

  telnet_session "$build" "$exe" "$size" telnet
  echo "ok: $build tells telnetd its screen is $size"
  telnet_session "$build" "$exe" "$size" "$call"
  echo "ok: $build's $call call: telnetd echoes and is told the same"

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
