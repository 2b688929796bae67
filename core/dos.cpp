#include "core/dos.h"

#include "platform/cpu_api.h"

namespace {

constexpr uint8_t kDos = 0x21;
constexpr uint8_t kBreakCheck = 0x33, kSwitchChar = 0x37, kCreate = 0x3C, kOpen = 0x3D,
                  kClose = 0x3E, kRead = 0x3F, kWrite = 0x40, kSeek = 0x42, kExit = 0x4C;

cpu::Regs call(uint8_t function, uint8_t al = 0) {
  cpu::Regs regs;
  regs.set_ah(function);
  regs.set_al(al);
  return regs;
}

int result(cpu::Regs& regs, uint8_t vector = kDos) {
  cpu::int86(vector, regs);
  return regs.carry() ? -1 : regs.ax;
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

int dos_read(int handle, void* buffer, uint16_t count) {
  cpu::Regs regs = call(kRead);
  regs.bx = uint16_t(handle);
  regs.cx = count;
  regs.ds_dx = buffer;
  return result(regs);
}

int dos_write(int handle, const void* buffer, uint16_t count) {
  cpu::Regs regs = call(kWrite);
  regs.bx = uint16_t(handle);
  regs.cx = count;
  regs.ds_dx = const_cast<void*>(buffer);
  return result(regs);
}

int32_t dos_seek(int handle, int32_t offset, uint8_t method) {
  cpu::Regs regs = call(kSeek, method);
  regs.bx = uint16_t(handle);
  regs.cx = uint16_t(uint32_t(offset) >> 16);
  regs.dx = uint16_t(offset);
  cpu::int86(kDos, regs);
  if (regs.carry()) return -1;
  return int32_t(uint32_t(regs.ax) | (uint32_t(regs.dx) << 16));
}
