/*
 * Wraps each DOS service in a function that loads a register set, raises interrupt 21h and turns
 * the outcome into a plain return value. Most go through result, which yields AX, or succeeded,
 * which yields 0; both read the carry flag as failure. Services that report in another way, or in
 * other registers, are unpacked in their own functions.
 */
#include "core/dos.h"

#include "platform/cpu/cpu_api.h"

namespace {

constexpr uint8_t kDos = 0x21;
constexpr uint8_t kSetDta = 0x1A, kBreakCheck = 0x33, kFreeSpace = 0x36, kSwitchChar = 0x37,
                  kCreate = 0x3C, kOpen = 0x3D, kClose = 0x3E, kRead = 0x3F, kWrite = 0x40,
                  kDelete = 0x41, kSeek = 0x42, kAttributes = 0x43, kExit = 0x4C, kFindFirst = 0x4E,
                  kFindNext = 0x4F, kRename = 0x56, kFileTime = 0x57;
constexpr uint16_t kInvalidDrive = 0xFFFF;

// Only AH and AL are set here; the caller adds the other registers its service reads before
// raising the interrupt.
cpu::Regs call(uint8_t function, uint8_t al = 0) {
  cpu::Regs regs;
  regs.set_ah(function);
  regs.set_al(al);
  return regs;
}

// The call's AX, or -1 when DOS reports failure.
int result(cpu::Regs& regs) {
  cpu::int86(kDos, regs);
  // AX is unsigned and widens to int, so a count of 40000 stays 40000 and cannot be confused with
  // -1.
  return regs.carry() ? -1 : regs.ax;
}

// 0, or -1 when DOS reports failure.
int succeeded(cpu::Regs& regs) {
  cpu::int86(kDos, regs);
  return regs.carry() ? -1 : 0;
}

}  // namespace

void dos_exit(uint8_t code) {
  // DOS does not come back from the exit call.
  for (;;) {
    cpu::Regs regs = call(kExit, code);
    cpu::int86(kDos, regs);
  }
}

uint8_t dos_get_break_check() {
  cpu::Regs regs = call(kBreakCheck, 0);
  cpu::int86(kDos, regs);
  return regs.dl();
}

void dos_set_break_check(uint8_t on) {
  cpu::Regs regs = call(kBreakCheck, 1);
  regs.set_dl(on);
  cpu::int86(kDos, regs);
}

char dos_switch_char() {
  cpu::Regs regs = call(kSwitchChar, 0);
  cpu::int86(kDos, regs);
  return char(regs.dl());
}

int dos_create(const char* name) {
  cpu::Regs regs = call(kCreate);
  regs.cx = 0;
  regs.ds_dx = const_cast<char*>(name);
  return result(regs);
}

int dos_open(const char* name, uint8_t access) {
  cpu::Regs regs = call(kOpen, access);
  regs.ds_dx = const_cast<char*>(name);
  return result(regs);
}

int dos_close(int handle) {
  cpu::Regs regs = call(kClose);
  regs.bx = uint16_t(handle);
  return result(regs);
}

// The result may be less than count, and 0 means the end of the file.
int dos_read(int handle, void* buffer, uint16_t count) {
  cpu::Regs regs = call(kRead);
  regs.bx = uint16_t(handle);
  regs.cx = count;
  regs.ds_dx = buffer;
  return result(regs);
}

// A full disk shows up as a count below the one asked for, not as -1, so callers must compare the
// two.
int dos_write(int handle, const void* buffer, uint16_t count) {
  cpu::Regs regs = call(kWrite);
  regs.bx = uint16_t(handle);
  regs.cx = count;
  regs.ds_dx = const_cast<void*>(buffer);
  return result(regs);
}

// The offset travels as two halves, high in CX and low in DX: 70000 is 0x11170, giving CX 1 and DX
// 0x1170. The new position comes back with its high half in DX and its low half in AX.
int32_t dos_seek(int handle, int32_t offset, uint8_t method) {
  cpu::Regs regs = call(kSeek, method);
  regs.bx = uint16_t(handle);
  regs.cx = uint16_t(uint32_t(offset) >> 16);
  regs.dx = uint16_t(offset);
  cpu::int86(kDos, regs);
  if (regs.carry()) return -1;
  return int32_t(uint32_t(regs.ax) | (uint32_t(regs.dx) << 16));
}

int dos_delete(const char* name) {
  cpu::Regs regs = call(kDelete);
  regs.ds_dx = const_cast<char*>(name);
  return succeeded(regs);
}

int dos_rename(const char* old_name, const char* new_name) {
  cpu::Regs regs = call(kRename);
  regs.ds_dx = const_cast<char*>(old_name);
  regs.es_di = const_cast<char*>(new_name);
  return succeeded(regs);
}

// DOS keeps the address, not a copy, so the area must stay alive for as long as a search uses it.
void dos_set_dta(SearchArea* area) {
  cpu::Regs regs = call(kSetDta);
  regs.ds_dx = area;
  cpu::int86(kDos, regs);
}

int dos_find_first(const char* pattern, uint16_t attributes) {
  cpu::Regs regs = call(kFindFirst);
  regs.cx = attributes;
  regs.ds_dx = const_cast<char*>(pattern);
  return succeeded(regs);
}

// Takes no pattern: the search resumes from what dos_find_first left in the transfer area, which
// must be unchanged since.
int dos_find_next() {
  cpu::Regs regs = call(kFindNext);
  return succeeded(regs);
}

int dos_get_attributes(const char* name) {
  cpu::Regs regs = call(kAttributes, 0);
  regs.ds_dx = const_cast<char*>(name);
  if (succeeded(regs) != 0) return -1;
  return regs.cx;
}

int dos_free_space(uint8_t drive, DiskFree& out) {
  cpu::Regs regs = call(kFreeSpace);
  regs.set_dl(drive);
  cpu::int86(kDos, regs);
  // This service signals a bad drive through AX and not through carry, so succeeded would miss it.
  if (regs.ax == kInvalidDrive) return -1;
  // Free bytes are the product of the first three fields: 2 sectors, 100 units and 512 bytes make
  // 102400, too much for 16 bits.
  out = DiskFree{regs.ax, regs.bx, regs.cx, regs.dx};
  return 0;
}

// AL 0 reads the stamp and AL 1 sets it. On failure time and date keep their old values.
int dos_get_file_time(int handle, uint16_t& time, uint16_t& date) {
  cpu::Regs regs = call(kFileTime, 0);
  regs.bx = uint16_t(handle);
  if (succeeded(regs) != 0) return -1;
  time = regs.cx;
  date = regs.dx;
  return 0;
}

int dos_set_file_time(int handle, uint16_t time, uint16_t date) {
  cpu::Regs regs = call(kFileTime, 1);
  regs.bx = uint16_t(handle);
  regs.cx = time;
  regs.dx = date;
  return succeeded(regs);
}
