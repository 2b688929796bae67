/*
 * Queues what the test wants said until receive() hands it over byte by byte, and records what
 * arrives from the program before calling the test's hooks.
 */
#include "rig/scripted_peer.h"

namespace rig {

void ScriptedPeer::say(std::string_view bytes) {
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  if (nudge_) nudge_();
}

void ScriptedPeer::send(uint8_t byte) {
  sent.push_back(char(byte));
  // The mask ignores the top bit, so 0x93 holds the peer just as 0x13 does. Held bytes stay
  // queued.
  if (honours_xon_xoff && (byte & 0x7F) == 0x13) held_by_xoff_ = true;
  if (honours_xon_xoff && (byte & 0x7F) == 0x11) {
    held_by_xoff_ = false;
    if (nudge_) nudge_();
  }
  if (on_byte) on_byte(byte);
}

int ScriptedPeer::receive() {
  if (pending_.empty() || held_by_xoff_) return -1;
  uint8_t byte = pending_.front();
  pending_.pop_front();
  return byte;
}

void ScriptedPeer::set_dtr(bool raised) {
  dtr = raised;
  dtr_changes.push_back(raised);
  if (on_dtr) on_dtr(raised);
}

void ScriptedPeer::set_break(bool on) {
  in_break = on;
  break_changes.push_back(on);
  if (on) sent_before_break.push_back(sent.size());
  if (on_break) on_break(on);
}

void ScriptedPeer::set_speed(uint32_t bits_per_second) {
  speed = bits_per_second;
  speeds.push_back(bits_per_second);
}

}  // namespace rig
