/*
 * Wraps the file services of DOS interrupt 21h. Each function builds a register image with call,
 * adds its arguments, raises the interrupt and turns the outcome into a return value or output
 * parameters. For a search, dos_set_dta comes first, because DOS writes each match into that area
 * and dos_find_next continues from the state kept there.
 */
#include "xmodem/dos_files.h"

#include "platform/cpu_api.h"

namespace {

constexpr uint8_t kDos = 0x21;
constexpr uint8_t kSetDta = 0x1A, kFreeSpace = 0x36, kAttributes = 0x43, kFindFirst = 0x4E,
                  kFindNext = 0x4F, kFileTime = 0x57;
constexpr uint16_t kInvalidDrive = 0xFFFF;

cpu::Regs call(uint8_t function, uint8_t al = 0) {
  cpu::Regs regs;
  regs.set_ah(function);
  regs.set_al(al);
  return regs;
}

// These services report failure in the carry flag.
int result(cpu::Regs& regs) {
  cpu::int86(kDos, regs);
  return regs.carry() ? -1 : 0;
}

}  // namespace

// This service reports no error, so the carry flag is not looked at.
void dos_set_dta(SearchArea* area) {
  cpu::Regs regs = call(kSetDta);
  regs.ds_dx = area;
  cpu::int86(kDos, regs);
}

int dos_find_first(const char* pattern, uint16_t attributes) {
  cpu::Regs regs = call(kFindFirst);
  regs.cx = attributes;
  regs.ds_dx = const_cast<char*>(pattern);
  return result(regs);
}

int dos_find_next() {
  cpu::Regs regs = call(kFindNext);
  return result(regs);
}

int dos_get_attributes(const char* name) {
  cpu::Regs regs = call(kAttributes, 0);
  regs.ds_dx = const_cast<char*>(name);
  if (result(regs) != 0) return -1;
  return regs.cx;
}

int dos_free_space(uint8_t drive, DiskFree& out) {
  cpu::Regs regs = call(kFreeSpace);
  regs.set_dl(drive);
  cpu::int86(kDos, regs);
  // Free space signals a bad drive through AX, not carry; out is then left untouched.
  if (regs.ax == kInvalidDrive) return -1;
  out = DiskFree{regs.ax, regs.bx, regs.cx, regs.dx};
  return 0;
}

int dos_get_file_time(int handle, uint16_t& time, uint16_t& date) {
  cpu::Regs regs = call(kFileTime, 0);
  regs.bx = uint16_t(handle);
  if (result(regs) != 0) return -1;
  time = regs.cx;
  date = regs.dx;
  return 0;
}

int dos_set_file_time(int handle, uint16_t time, uint16_t date) {
  // AL selects the direction: 0 reads the stamp, 1 writes it.
  cpu::Regs regs = call(kFileTime, 1);
  regs.bx = uint16_t(handle);
  regs.cx = time;
  regs.dx = date;
  return result(regs);
}
