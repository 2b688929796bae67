// The machine-level API: everything a machine layer may do to the machine it
// runs on. It is the 8086 programmer's view of a PC-class machine: I/O ports,
// far memory, the interrupt flag, the vector table and software interrupts.
//
// Every call is an interrupt window: when interrupts are enabled, pending
// hardware interrupts are delivered (their handlers run from the vector
// table) before the call returns. Calls also let the platform notice that the
// program is spinning idle, so that it can sleep (real clock) or jump to the
// next event (fast clock).
//
// The calls act on the machine that is currently running the program
// (Machine::run makes it current).
#pragma once

#include <cstdint>

namespace cpu {

// A real-mode far address, segment:offset.
struct FarPtr {
  uint16_t seg = 0;
  uint16_t off = 0;
  friend bool operator==(FarPtr, FarPtr) = default;
};

// The registers of a software interrupt call. 8-bit halves are reached with
// the ah()/al() style helpers. Buffers and file names handed to DOS are host
// pointers: `ds_dx` stands for DS:DX and `es_di` for ES:DI where a call takes
// a buffer there (for example the file name of a create, the new name of a
// rename, the disk transfer area).
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0;
  uint16_t ds = 0, es = 0;
  uint16_t flags = 0;  // bit 0: carry (set on failure by DOS)
  void* ds_dx = nullptr;
  void* es_di = nullptr;

  uint8_t ah() const { return uint8_t(ax >> 8); }
  uint8_t al() const { return uint8_t(ax); }
  uint8_t bh() const { return uint8_t(bx >> 8); }
  uint8_t bl() const { return uint8_t(bx); }
  uint8_t ch() const { return uint8_t(cx >> 8); }
  uint8_t cl() const { return uint8_t(cx); }
  uint8_t dh() const { return uint8_t(dx >> 8); }
  uint8_t dl() const { return uint8_t(dx); }
  void set_ah(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
  void set_al(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
  void set_bh(uint8_t v) { bx = uint16_t((bx & 0x00FF) | (v << 8)); }
  void set_bl(uint8_t v) { bx = uint16_t((bx & 0xFF00) | v); }
  void set_ch(uint8_t v) { cx = uint16_t((cx & 0x00FF) | (v << 8)); }
  void set_cl(uint8_t v) { cx = uint16_t((cx & 0xFF00) | v); }
  void set_dh(uint8_t v) { dx = uint16_t((dx & 0x00FF) | (v << 8)); }
  void set_dl(uint8_t v) { dx = uint16_t((dx & 0xFF00) | v); }
  bool carry() const { return flags & 1; }
  void set_carry(bool c) { flags = uint16_t(c ? (flags | 1) : (flags & ~1)); }
};

// 8086 flags bits: carry, zero (interrupt 16h function 01h: no key) and
// the interrupt flag (as in save_flags()).
constexpr uint16_t kCarryFlag = 0x0001;
constexpr uint16_t kZeroFlag = 0x0040;
constexpr uint16_t kInterruptFlag = 0x0200;

// An interrupt routine of the program. Hardware interrupts and software
// interrupts both call it with a register set (hardware ones with zeros).
// It runs with interrupts disabled; returning is the IRET.
using InterruptRoutine = void (*)(Regs&);

uint8_t inb(uint16_t port);
void outb(uint16_t port, uint8_t value);

uint8_t peekb(uint16_t seg, uint16_t off);
uint16_t peekw(uint16_t seg, uint16_t off);
void pokeb(uint16_t seg, uint16_t off, uint8_t value);
void pokew(uint16_t seg, uint16_t off, uint16_t value);

void cli();
void sti();
uint16_t save_flags();             // PUSHF: kInterruptFlag tells whether enabled
void restore_flags(uint16_t flags);  // POPF

// The far address at which `routine` lives in the program's code segment; the
// same routine always has the same address. Store it in the vector table to
// install the routine.
FarPtr routine_address(InterruptRoutine routine);

// Calls the interrupt routine at `target` as an INT would (PUSHF; CALL FAR):
// how a hook "jumps to the previous handler". Interrupts stay as they are.
void chain(FarPtr target, Regs& regs);

// INT n: looks the vector up in the vector table and runs the routine there
// with interrupts disabled; the flags (but for carry) are restored after it.
void int86(uint8_t vector, Regs& regs);

}  // namespace cpu
