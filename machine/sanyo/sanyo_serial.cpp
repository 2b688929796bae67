// The serial port: an 8251 USART driven directly, with an interrupt-driven
// receive queue and one byte in flight on the transmit side, its baud clock
// from counter 2 of the 8253, its interrupt through the 8259 at vector FAh.
// Before taking the port over, com_open patches the resident system's own
// use of it out of memory.
#include "core/settings.h"
#include "machine/byte_queue.h"
#include "machine/machine.h"
#include "platform/cpu/cpu_api.h"

namespace {

constexpr uint16_t kUsartData = 0x28;
constexpr uint16_t kUsartControl = 0x2A;  // command and mode bytes; status when read
constexpr uint16_t kCounter2 = 0x24;
constexpr uint16_t kTimerControl = 0x26;
constexpr uint16_t kPicMask = 0x02;

constexpr uint8_t kCounter2Mode3 = 0xB6;  // counter 2, low then high byte, mode 3, binary
constexpr uint8_t kSerialMaskBit = 0x04;
constexpr uint8_t kSerialVector = 0xFA;

// Command bits.
constexpr uint8_t kTransmitEnable = 0x01;  // also the flag of a byte in flight
constexpr uint8_t kDtr = 0x02;
constexpr uint8_t kSendBreak = 0x08;
constexpr uint8_t kKeptAtClose = 0x7E;  // all but transmit enable and hunt
// Status bits.
constexpr uint8_t kTransmitterReady = 0x01;
constexpr uint8_t kReceiverReady = 0x02;

// Three bytes that end any sequence the chip may be in, the internal reset,
// the mode (asynchronous, 16x clock, 8 data bits, no parity, 1 stop bit)
// and the command (transmit and receive on, DTR, RTS, error reset).
constexpr uint8_t kSetUpSequence[] = {0x81, 0x81, 0x81, 0x40, 0x4E, 0x37};
constexpr int kSetUpPauseTurns = 10;

struct BaudEntry {
  uint16_t rate;
  uint16_t divisor;
};
// Divisors of the 8253's counter 2 for the 8251's 16x clock, from an input
// clock of about 1.79 MHz.
constexpr BaudEntry kBaudTable[] = {
    {110, 1017}, {150, 746}, {300, 373}, {600, 186},
    {1200, 93},  {2400, 47}, {4800, 23}, {9600, 12},
};

// Places in the resident system (segment 0040h) that use the serial port
// on the timer tick, with the byte found there as shipped and the byte that
// takes the system out of the way.
struct SystemPatch {
  uint16_t offset;
  uint8_t expected;
  uint8_t written;
};
constexpr uint16_t kSystemSegment = 0x0040;
constexpr uint8_t kPushAx = 0x50, kReturn = 0xC3, kOutImmediate = 0xE6, kPort2A = 0x2A,
                  kNoOperation = 0x90;
constexpr SystemPatch kSystemPatches[] = {
    {0x20D9, kPushAx, kReturn},        // a system routine returns at once
    {0x20E0, kPushAx, kReturn},        // a second one likewise
    {0x235D, kOutImmediate, kNoOperation}, {0x235E, kPort2A, kNoOperation},  // OUT 2Ah, AL
    {0x2364, kOutImmediate, kNoOperation}, {0x2365, kPort2A, kNoOperation},  // a second OUT 2Ah
};

ByteQueue<200> receive_queue;
// The last command written to the 8251. Bit 0 is set by com_tx and
// cleared by the interrupt handler when the transmitter is ready again;
// the break bit stays while a break is on, so that the handler's rewrite
// keeps the line in break.
volatile uint8_t command_shadow = 0;
cpu::FarPtr previous_serial_handler{};

// A place that holds neither byte belongs to another system: left alone.
void patch_system() {
  for (const SystemPatch& patch : kSystemPatches) {
    uint8_t found = cpu::peekb(kSystemSegment, patch.offset);
    if (found == patch.expected || found == patch.written) {
      cpu::pokeb(kSystemSegment, patch.offset, patch.written);
    }
  }
}

cpu::FarPtr dos_get_vector(uint8_t vector) {
  cpu::Regs regs;
  regs.set_ah(0x35);
  regs.set_al(vector);
  cpu::int86(0x21, regs);
  return {regs.es, regs.bx};
}

void dos_set_vector(uint8_t vector, cpu::FarPtr target) {
  cpu::Regs regs;
  regs.set_ah(0x25);
  regs.set_al(vector);
  regs.ds = target.seg;
  regs.dx = target.off;
  cpu::int86(0x21, regs);
}

// Writes the command made from the shadow by `change`, keeping it, with
// interrupts held off: the handler also writes the shadow, and its clearing
// of bit 0 must not fall between this read and write.
template <typename Change>
void change_command(Change change) {
  uint16_t flags = cpu::save_flags();
  cpu::cli();
  command_shadow = change(command_shadow);
  cpu::outb(kUsartControl, command_shadow);
  cpu::restore_flags(flags);
}

void write_set_up_sequence() {
  for (uint8_t value : kSetUpSequence) {
    command_shadow = value;
    cpu::outb(kUsartControl, value);
    for (int turn = 0; turn < kSetUpPauseTurns; ++turn) asm volatile("");
  }
}

void set_serial_mask(bool masked) {
  uint16_t flags = cpu::save_flags();
  cpu::cli();
  uint8_t mask = cpu::inb(kPicMask);
  cpu::outb(kPicMask, masked ? uint8_t(mask | kSerialMaskBit) : uint8_t(mask & ~kSerialMaskBit));
  cpu::restore_flags(flags);
}

void serial_interrupt(cpu::Regs&) {
  for (;;) {
    if (cpu::inb(kUsartControl) & kTransmitterReady) {
      command_shadow = uint8_t(command_shadow & ~kTransmitEnable);
      cpu::outb(kUsartControl, command_shadow);
    }
    if (!(cpu::inb(kUsartControl) & kReceiverReady)) return;
    receive_queue.put(cpu::inb(kUsartData));
  }
}

}  // namespace

void sanyo_serial_reset() {
  receive_queue = {};
  command_shadow = 0;
  previous_serial_handler = {};
}

void com_open() {
  patch_system();
  previous_serial_handler = dos_get_vector(kSerialVector);
  dos_set_vector(kSerialVector, cpu::routine_address(serial_interrupt));
  write_set_up_sequence();
  set_serial_mask(false);
}

void com_close() {
  dos_set_vector(kSerialVector, previous_serial_handler);
  cpu::outb(kUsartControl, uint8_t(command_shadow & kKeptAtClose));
  set_serial_mask(true);
}

uint16_t com_set_baud(uint16_t rate) {
  for (const BaudEntry& entry : kBaudTable) {
    if (entry.rate != rate) continue;
    uint16_t flags = cpu::save_flags();
    cpu::cli();
    cpu::outb(kTimerControl, kCounter2Mode3);
    cpu::outb(kCounter2, uint8_t(entry.divisor));
    cpu::outb(kCounter2, uint8_t(entry.divisor >> 8));
    cpu::restore_flags(flags);
    return rate;
  }
  return 0;
}

// Two NULs first, so that what was sent before has left the transmitter.
// The break bit stays in the command until com_break(0), a DTR change or
// the next byte sent ends the break.
void com_break(int start) {
  com_tx(0x00);
  com_tx(0x00);
  change_command([start](uint8_t command) {
    return start ? uint8_t(command | kSendBreak) : uint8_t(command & ~kSendBreak);
  });
}

void com_drop_dtr() {
  change_command([](uint8_t command) { return uint8_t(command & ~(kDtr | kSendBreak)); });
}

void com_raise_dtr() {
  change_command([](uint8_t command) { return uint8_t((command | kDtr) & ~kSendBreak); });
}

int com_rx_ready() { return receive_queue.has_byte() ? 1 : 0; }

uint8_t com_rx() { return receive_queue.take(); }

void com_tx(uint8_t byte) {
  while (read_shared(command_shadow) & kTransmitEnable) {
  }
  cpu::outb(kUsartData, byte);
  change_command([](uint8_t command) { return uint8_t((command | kTransmitEnable) & ~kSendBreak); });
}
