# Shared by the telnet tests: a peer of telnet_peer.py in the background.
# The caller sets $work and $here before sourcing; start_peer sets $port
# once the peer listens, stop_peer ends it.
peer=0

start_peer() {
  rm -f "$work/port.txt"
  python3 "$here/telnet_peer.py" "$@" >"$work/port.txt" 2>"$work/peer.log" &
  peer=$!
  local tries=0
  until [ -s "$work/port.txt" ]; do
    tries=$((tries + 1))
    [ $tries -lt 200 ] || { echo "FAIL: peer $1 did not start" >&2; exit 1; }
    sleep 0.05
  done
  port=$(head -n 1 "$work/port.txt")
}

stop_peer() {
  [ "$peer" -gt 0 ] || return 0
  kill "$peer" 2>/dev/null || true
  wait "$peer" 2>/dev/null || true
  peer=0
}

peer_cleanup() {
  stop_peer
  rm -rf "$work"
}
