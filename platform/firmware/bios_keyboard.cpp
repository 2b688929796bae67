/*
 * Keeps the type-ahead ring entirely in BIOS data area memory, so a program that changes the
 * pointers there changes what this code sees. push_key moves the tail, while take_key and the read
 * functions move the head; equal pointers mean empty. A read on an empty buffer loops on
 * wait_for_key, and throws if that hook is not set.
 */
#include "platform/firmware/bios_keyboard.h"

#include "platform/firmware/bios_data_area.h"
#include "platform/cpu/far_memory.h"
#include "platform/cpu/machine_fault.h"

namespace platform {
namespace {

constexpr uint8_t kReadKey = 0x00, kKeyAvailable = 0x01, kShiftState = 0x02;
constexpr uint8_t kExtendedReadKey = 0x10, kExtendedKeyAvailable = 0x11,
                  kExtendedShiftState = 0x12;

}  // namespace

BiosKeyboard::BiosKeyboard(FarMemory& memory) : memory_(memory) {}

void BiosKeyboard::reset() {
  memory_.write16(bda::kSegment, bda::kKeyboardHead, bda::kKeyboardBuffer);
  memory_.write16(bda::kSegment, bda::kKeyboardTail, bda::kKeyboardBuffer);
  // next_slot wraps at the constants and does not read these two words, so changing them in memory
  // does not move the ring.
  memory_.write16(bda::kSegment, bda::kKeyboardBufferStartPointer, bda::kKeyboardBuffer);
  memory_.write16(bda::kSegment, bda::kKeyboardBufferEndPointer, bda::kKeyboardBufferEnd);
  memory_.write8(bda::kSegment, bda::kShiftFlags, 0);
}

uint16_t BiosKeyboard::head() const { return memory_.read16(bda::kSegment, bda::kKeyboardHead); }
uint16_t BiosKeyboard::tail() const { return memory_.read16(bda::kSegment, bda::kKeyboardTail); }

uint16_t BiosKeyboard::next_slot(uint16_t slot) {
  // Slots are two bytes apart: 3Ah leads to 3Ch, and 3Ch leads to 3Eh, the end, which wraps to
  // 1Eh.
  slot = uint16_t(slot + 2);
  return slot >= bda::kKeyboardBufferEnd ? bda::kKeyboardBuffer : slot;
}

// The ring holds 15 keys: one slot stays free so that full and empty differ.
bool BiosKeyboard::push_key(uint8_t character, uint8_t scan_code) {
  uint16_t slot = tail();
  uint16_t next = next_slot(slot);
  // With head 1Eh and tail 3Ch the next slot is 1Eh, so the key is refused with memory unchanged.
  if (next == head()) return false;
  memory_.write16(bda::kSegment, slot, uint16_t(scan_code << 8 | character));
  memory_.write16(bda::kSegment, bda::kKeyboardTail, next);
  return true;
}

bool BiosKeyboard::empty() const { return head() == tail(); }

int BiosKeyboard::take_key() {
  // The int result keeps -1 distinct from every 16-bit key word, FFFFh included.
  if (empty()) return -1;
  int key = memory_.read16(bda::kSegment, head());
  memory_.write16(bda::kSegment, bda::kKeyboardHead, next_slot(head()));
  return key;
}

void BiosKeyboard::call(cpu::Regs& regs) {
  switch (regs.ah()) {
    case kReadKey:
    case kExtendedReadKey:
      // One wait need not bring a key, so the buffer is tested again after each.
      while (empty()) {
        if (!wait_for_key) throw MachineFault("keyboard read with no clock to wait on");
        wait_for_key();
      }
      regs.ax = uint16_t(take_key());
      return;
    case kKeyAvailable:
    case kExtendedKeyAvailable:
      if (empty()) {
        regs.flags |= cpu::kZeroFlag;
      } else {
        regs.flags &= uint16_t(~cpu::kZeroFlag);
        // The head stays put, so the next read returns this same key.
        regs.ax = memory_.read16(bda::kSegment, head());
      }
      return;
    case kShiftState:
    case kExtendedShiftState:
      regs.set_al(memory_.read8(bda::kSegment, bda::kShiftFlags));
      return;
    default:
      return;
  }
}

}  // namespace platform
