#!/usr/bin/env bash
# corvane_pc against C-Kermit and G-Kermit on an exec line, real clock, at
# 38400 bit/s. Each peer speaks 94-byte packets, no windows, block check 1.
# Both directions, each a batch in one transaction: files of 0, 1, 93, 94
# and 95 bytes, 64 KiB of random bytes, a text with long runs, every byte
# value; corvane_pc's list is "*.BIN *.TXT B:X.DOC". Then every byte value
# both ways with parity Even (eighth-bit prefixing), and a peer that sends
# an error packet in the middle of a file, each way. Every file must
# arrive byte for byte. Last, the builds whose serial chips are not the
# PC's (the 7201 of corvane_esc, the Rainbow's of corvane_dec) each send a
# small random file to both peers and receive one from each, at their own
# fastest rate. The cases run side by side.
#
# usage: kermit_peers.sh CORVANE_PC CORVANE_PATCH CORVANE_ESC CORVANE_DEC
set -euo pipefail
exe=$(realpath "$1")
patch_tool=$(realpath "$2")
esc=$(realpath "$3")
dec=$(realpath "$4")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/session.sh"
require_tools ckermit kermit
require_tools gkermit gkermit
make_work_dir

files="$work/files"
mkdir -p "$files/b"
python3 - "$files" <<'PY'
import os, random, sys
d = sys.argv[1]
random.seed(11)
for n in (0, 1, 93, 94, 95):
    open(os.path.join(d, 'S%d.BIN' % n), 'wb').write(bytes(random.randrange(256) for _ in range(n)))
open(os.path.join(d, 'R64K.BIN'), 'wb').write(bytes(random.randrange(256) for _ in range(65536)))
open(os.path.join(d, 'ALLBYTES.BIN'), 'wb').write(bytes(range(256)) * 2 + bytes(range(255, -1, -1)))
runs = b''.join(b'%-8d' % i + b' ' * (i % 200) + b'=' * 95 + b'~~##&&\r\n' for i in range(60))
open(os.path.join(d, 'RUNS.TXT'), 'wb').write(runs + b'\r\n' * 100)
open(os.path.join(d, 'b', 'X.DOC'), 'wb').write(b'from drive B\r\n')
os.mkdir(os.path.join(d, 'small'))
open(os.path.join(d, 'small', 'SMALL.BIN'), 'wb').write(bytes(random.randrange(256) for _ in range(3000)))
PY
batch=(S0.BIN S1.BIN S93.BIN S94.BIN S95.BIN R64K.BIN ALLBYTES.BIN RUNS.TXT)

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# same SENT RECEIVED: byte for byte; a receiving peer may have changed the
# case of the name, so RECEIVED is found without regard to case.
same() {
  local got
  got=$(find "$(dirname "$2")" -maxdepth 1 -iname "$(basename "$2")" | head -n 1)
  [ -n "$got" ] && cmp -s "$1" "$got"
}

patched() {  # EXECUTABLE NAME PATCHES... -> path of a patched copy
  local program="$work/$2"; cp "$1" "$program"; shift 2
  "$patch_tool" "$program" transfer_mode=5 baud_rate=38400 "$@" >/dev/null
  echo "$program"
}
plain=$(patched "$exe" corvane_none parity=0)
even=$(patched "$exe" corvane_even parity=2)
# The same program with drive B: as well.
with_b="$work/corvane_with_b"
printf '#!/bin/sh\nexec %s --drive=B:%s "$@"\n' "$plain" "$files/b" >"$with_b"
chmod +x "$with_b"

peer_command() {  # PEER -> the command, to which -s FILES or -r is added
  case $1 in
    ckermit) echo "kermit -Y -H -i -q -e 94 -v 1" ;;
    gkermit) echo "gkermit -i -q -S -e 94" ;;
  esac
}

# Each case below runs with $peer and $peer_cmd (or $build and $program)
# as the loop that starts it has set them.
peer_sends_batch() {
  # The peer sends the batch.
  local drive="$work/$peer-receive"; mkdir -p "$drive"
  if run_corvane "$plain" "$drive" "exec:cd $files && $peer_cmd -s ${batch[*]}" \
      r "Disk or directory" "*" "All Files Recieived" 240; then
    for f in "${batch[@]}"; do same "$files/$f" "$drive/$f" || fail "$peer sent $f: it differs"; done
    echo "ok: $peer sent the batch"
  else
    fail "$peer sent the batch: $(session_failure)"
  fi
}

peer_receives_list() {
  # corvane_pc sends its list.
  local drive="$work/$peer-send"; mkdir -p "$drive/rx"
  cp "$files"/*.BIN "$files"/*.TXT "$drive/"
  if run_corvane "$with_b" "$drive" "exec:cd $drive/rx && $peer_cmd -r" \
      t "File(s) to send" "*.BIN *.TXT B:X.DOC" "All Files Sent OK" 240; then
    for f in "${batch[@]}"; do same "$files/$f" "$drive/rx/$f" || fail "sent $f to $peer: it differs"; done
    same "$files/b/X.DOC" "$drive/rx/X.DOC" || fail "sent B:X.DOC to $peer: it differs"
    echo "ok: $peer received the list"
  else
    fail "sent the list to $peer: $(session_failure)"
  fi
}

peer_sends_with_parity() {
  # Parity Even on both sides: eighth-bit prefixing carries every byte.
  local drive="$work/$peer-even-receive"; mkdir -p "$drive"
  if run_corvane "$even" "$drive" "exec:cd $files && $peer_cmd -p e -s ALLBYTES.BIN" \
      r "Disk or directory" "*" "All Files Recieived" 240; then
    same "$files/ALLBYTES.BIN" "$drive/ALLBYTES.BIN" || fail "$peer sent ALLBYTES.BIN with parity: it differs"
    grep -q "(ebq)" "$drive.screen" || fail "$peer with parity: no eighth-bit prefixing shown"
    echo "ok: $peer sent every byte value with parity Even"
  else
    fail "$peer sent with parity: $(session_failure)"
  fi
}

peer_receives_with_parity() {
  local drive="$work/$peer-even-send"; mkdir -p "$drive/rx"
  cp "$files/ALLBYTES.BIN" "$drive/"
  if run_corvane "$even" "$drive" "exec:cd $drive/rx && $peer_cmd -p e -r" \
      t "File(s) to send" "ALLBYTES.BIN" "All Files Sent OK" 240; then
    same "$files/ALLBYTES.BIN" "$drive/rx/ALLBYTES.BIN" || fail "sent ALLBYTES.BIN to $peer with parity: it differs"
    echo "ok: $peer received every byte value with parity Even"
  else
    fail "sent with parity to $peer: $(session_failure)"
  fi
}

for peer in ckermit gkermit; do
  peer_cmd=$(peer_command $peer)
  for case_function in peer_sends_batch peer_receives_list peer_sends_with_parity \
      peer_receives_with_parity; do
    side_by_side "$peer-$case_function" $case_function
  done
done

error_from_receiver() {
  # An error packet in the middle of a file, from a receiver: G-Kermit can
  # write 8 KiB only.
  local drive="$work/error-from-receiver"; mkdir -p "$drive/rx"
  cp "$files/R64K.BIN" "$drive/"
  if run_corvane "$plain" "$drive" \
      "exec:cd $drive/rx && trap '' XFSZ && ulimit -f 8 && exec gkermit -i -q -S -e 94 -r" \
      t "File(s) to send" "R64K.BIN" "Remote:" 240; then
    grep -q 'Remote: ".*"' "$drive.screen" || fail "the receiver's error text is not shown in quotes"
    echo "ok: a receiver's error packet is shown"
  else
    fail "error packet from the receiver: $(session_failure)"
  fi
}
side_by_side error-from-receiver error_from_receiver

error_from_sender() {
  # From a sender: C-Kermit is stopped once 4 KiB of the file have arrived,
  # and another C-Kermit sends the error packet a second later, once the
  # acknowledgement of the last packet has gone out: bytes that arrive while
  # corvane sends a packet are discarded as its own echo. The part received
  # stays, closed.
  local drive="$work/error-from-sender"; mkdir -p "$drive"
  stop_when_grown="while [ \$(stat -c %s $drive/R64K.BIN 2>/dev/null || echo 0) -lt 4096 ]; do sleep 0.1; done; kill -9 \$(cat $work/sender.pid)"
  if run_corvane "$plain" "$drive" \
      "exec:cd $files; ($stop_when_grown) & sh -c 'echo \$\$ >$work/sender.pid; exec kermit -Y -H -i -q -e 94 -v 1 -s R64K.BIN'; sleep 1; kermit -Y -H -q -C 'set block-check 1,e-packet,exit'" \
      r "Disk or directory" "*" "Remote:" 240; then
    grep -q 'Remote: "User cancelled"' "$drive.screen" || fail "the sender's error text is not shown"
    grep -q "R64K.BIN (incomplete, kept)" "$drive.screen" || fail "the partial file is not reported"
    part=$(stat -c %s "$drive/R64K.BIN")
    if [ "$part" -gt 0 ] && [ "$part" -lt 65536 ] && cmp -s -n "$part" "$drive/R64K.BIN" "$files/R64K.BIN"; then
      echo "ok: a sender's error packet is shown, the $part bytes received are kept"
    else
      fail "the partial file ($part bytes) is not the start of the file"
    fi
  else
    fail "error packet from the sender: $(session_failure)"
  fi
}
side_by_side error-from-sender error_from_sender

# The other serial chips: each build at its fastest rate, with each peer,
# each way.
builds=(
  # build        executable  rate
  "corvane_esc   $esc        38400"
  "corvane_dec   $dec        19200"
)
build_receives() {
  local drive="$work/$build-$peer-receive"; mkdir -p "$drive"
  if run_corvane "$program" "$drive" "exec:cd $files/small && $peer_cmd -s SMALL.BIN" \
      r "Disk or directory" "*" "All Files Recieived" 120; then
    same "$files/small/SMALL.BIN" "$drive/SMALL.BIN" && echo "ok: $build received from $peer" ||
      fail "$peer sent SMALL.BIN to $build: it differs"
  else
    fail "$peer sent SMALL.BIN to $build: $(session_failure)"
  fi
}

build_sends() {
  local drive="$work/$build-$peer-send"; mkdir -p "$drive/rx"
  cp "$files/small/SMALL.BIN" "$drive/"
  if run_corvane "$program" "$drive" "exec:cd $drive/rx && $peer_cmd -r" \
      t "File(s) to send" "SMALL.BIN" "All Files Sent OK" 120; then
    same "$files/small/SMALL.BIN" "$drive/rx/SMALL.BIN" && echo "ok: $build sent to $peer" ||
      fail "$build sent SMALL.BIN to $peer: it differs"
  else
    fail "$build sent SMALL.BIN to $peer: $(session_failure)"
  fi
}

for row in "${builds[@]}"; do
  read -r build executable rate <<<"$row"
  program=$(patched "$executable" "$build" parity=0 baud_rate="$rate")
  for peer in ckermit gkermit; do
    peer_cmd=$(peer_command $peer)
    side_by_side "$build-$peer-receive" build_receives
    side_by_side "$build-$peer-send" build_sends
  done
done

all_cases_done

[ "$failures" -eq 0 ] || { echo "$failures checks failed" >&2; exit 1; }
echo "kermit interop of corvane_pc, corvane_esc and corvane_dec with C-Kermit and G-Kermit: ok"
