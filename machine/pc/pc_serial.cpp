// The serial port: an 8250 UART driven directly, with interrupt-driven
// receive and transmit queues, behind the 8259 interrupt controller.
#include "core/settings.h"
#include "machine/byte_queue.h"
#include "machine/machine.h"
#include "machine/pc/pc_vectors.h"
#include "platform/cpu/cpu_api.h"

namespace {

// 8250 registers, as offsets from the port's base.
constexpr uint16_t kData = 0;  // receive buffer / transmit holding; divisor low with the latch bit
constexpr uint16_t kInterruptEnable = 1;  // divisor high with the latch bit
constexpr uint16_t kInterruptId = 2;
constexpr uint16_t kLineControl = 3;
constexpr uint16_t kModemControl = 4;
constexpr uint16_t kLineStatus = 5;
constexpr uint16_t kModemStatus = 6;

constexpr uint8_t kLine8N1 = 0x03;
constexpr uint8_t kLine8N1DivisorLatch = 0x83;
constexpr uint8_t kLine8N1Break = 0x43;
constexpr uint8_t kEnableReceive = 0x01;
constexpr uint8_t kEnableReceiveTransmit = 0x03;
// On the PC, OUT2 gates the UART's interrupt line to the 8259, so com_drop_dtr keeps this bit set
// and reception goes on.
constexpr uint8_t kModemOut2 = 0x08;
constexpr uint8_t kModemDtrRtsOut2 = 0x0B;
constexpr uint8_t kDtrRtsRaised = 3;
constexpr uint8_t kStatusDataReady = 0x01;
constexpr uint8_t kStatusTransmitEmpty = 0x20;
constexpr uint8_t kIdReceivedData = 4;
constexpr uint8_t kIdTransmitEmpty = 2;

constexpr uint16_t kPicCommand = 0x20;
constexpr uint16_t kPicMask = 0x21;
constexpr uint8_t kEndOfInterrupt = 0x20;

struct PortChoice {
  uint16_t base;
  uint8_t vector;
  uint8_t enable_mask;  // ANDed into the 8259 mask register
};
// The mask clears the bit of the port's interrupt line: 0xEF clears bit 4 for vector 0x0C, and
// 0xF7 clears bit 3 for vector 0x0B.
constexpr PortChoice kFirstPort{0x3F8, 0x0C, 0xEF};
constexpr PortChoice kSecondPort{0x2F8, 0x0B, 0xF7};

// The divisor is 115200 divided by the rate, so 9600 needs 12.
struct BaudEntry {
  uint16_t rate;
  uint16_t divisor;
};
constexpr BaudEntry kBaudTable[] = {
    {300, 384}, {600, 192}, {1200, 96}, {2400, 48}, {3600, 32},
    {4800, 24}, {7200, 16}, {9600, 12}, {19200, 6}, {38400, 3},
};

PortChoice port = kFirstPort;
ByteQueue<200> receive_queue;
ByteQueue<134> transmit_queue;
volatile uint8_t transmitter_idle = 1;
// The DTR and RTS state without OUT2. com_close writes it, which leaves those two lines as last
// set but shuts the interrupt gate.
uint8_t modem_control_shadow = 0;
cpu::FarPtr previous_serial_handler{};

uint16_t reg(uint16_t offset) { return uint16_t(port.base + offset); }

// While the latch bit is set, the data and interrupt-enable registers hold the divisor, so the
// handler must not run. The last write brings them back and also ends a break. A divisor of 384
// goes out as 0x80, then 0x01.
void set_divisor(uint16_t divisor) {
  uint16_t flags = cpu::save_flags();
  cpu::cli();
  cpu::outb(reg(kLineControl), kLine8N1DivisorLatch);
  cpu::outb(reg(kData), uint8_t(divisor));
  cpu::outb(reg(kInterruptEnable), uint8_t(divisor >> 8));
  cpu::outb(reg(kLineControl), kLine8N1);
  cpu::restore_flags(flags);
}

void receive_step() {
  while (cpu::inb(reg(kLineStatus)) & kStatusDataReady) {
    receive_queue.put(cpu::inb(reg(kData)));
  }
}

void transmit_step() {
  while (cpu::inb(reg(kLineStatus)) & kStatusTransmitEmpty) {
    transmitter_idle = 0;
    uint16_t next = transmit_queue.next(transmit_queue.out);
    if (next == transmit_queue.in) {
      // Nothing is left to send, so the transmit interrupt is switched off; com_tx switches it on
      // again.
      cpu::outb(reg(kInterruptEnable), kEnableReceive);
      transmitter_idle = 1;
      return;
    }
    transmit_queue.out = next;
    cpu::outb(reg(kData), transmit_queue.slot[next]);
  }
}

// Serves causes until neither receive nor transmit is reported, and only then acknowledges the
// 8259. Its input is edge-triggered on the PC, so leaving with a cause still pending could stop
// further interrupts.
void serial_interrupt(cpu::Regs&) {
  for (;;) {
    uint8_t id = cpu::inb(reg(kInterruptId));
    if (id == kIdReceivedData) {
      receive_step();
    } else if (id == kIdTransmitEmpty) {
      transmit_step();
    } else {
      cpu::outb(kPicCommand, kEndOfInterrupt);
      return;
    }
  }
}

}  // namespace

void pc_serial_reset() {
  port = kFirstPort;
  receive_queue = {};
  transmit_queue = {};
  transmitter_idle = 1;
  modem_control_shadow = 0;
  previous_serial_handler = {};
}

void com_open() {
  port = settings.com_port == 0 ? kFirstPort : kSecondPort;
  previous_serial_handler = read_vector(port.vector);
  write_vector(port.vector, cpu::routine_address(serial_interrupt));
  // Divisor 1 is the fastest rate, 115200, and stays in force until com_set_baud chooses another.
  set_divisor(1);
  cpu::outb(reg(kData), 0x00);
  // Give the NUL time to leave, as a busy loop of 65,535 turns did.
  for (uint16_t turn = 0; turn < 65535; ++turn) asm volatile("");
  uint16_t flags = cpu::save_flags();
  cpu::cli();
  cpu::outb(reg(kLineControl), kLine8N1);
  cpu::outb(reg(kInterruptEnable), kEnableReceive);
  transmitter_idle = 1;
  com_raise_dtr();
  // These reads discard leftover received bytes and clear old line and modem status before the
  // 8259 lets the port's interrupts through.
  for (int i = 0; i < 4; ++i) cpu::inb(reg(kData));
  cpu::inb(reg(kLineStatus));
  cpu::inb(reg(kModemStatus));
  cpu::outb(kPicMask, uint8_t(cpu::inb(kPicMask) & port.enable_mask));
  cpu::restore_flags(flags);
}

void com_close() {
  uint16_t flags = cpu::save_flags();
  cpu::cli();
  cpu::outb(reg(kInterruptEnable), 0);
  cpu::outb(reg(kModemControl), modem_control_shadow);
  // The inverted enable mask sets just this port's bit again, 0x10 for the first port. That
  // happens before the vector is given back.
  cpu::outb(kPicMask, uint8_t(cpu::inb(kPicMask) | uint8_t(~port.enable_mask)));
  write_vector(port.vector, previous_serial_handler);
  cpu::restore_flags(flags);
}

// An unlisted rate returns 0 and leaves the divisor as it was.
uint16_t com_set_baud(uint16_t rate) {
  for (const BaudEntry& entry : kBaudTable) {
    if (entry.rate == rate) {
      set_divisor(entry.divisor);
      return rate;
    }
  }
  return 0;
}

void com_break(int start) {
  if (start) {
    // The NUL queues behind the bytes still waiting, and transmitter_idle is set once
    // transmit_step finds the queue empty. The break then lasts until a call with 0 rewrites the
    // line control register.
    com_tx(0x00);
    while (!read_shared(transmitter_idle)) {
    }
    cpu::outb(reg(kLineControl), kLine8N1Break);
  } else {
    cpu::outb(reg(kLineControl), kLine8N1);
  }
}

void com_drop_dtr() {
  modem_control_shadow = 0;
  cpu::outb(reg(kModemControl), kModemOut2);
}

void com_raise_dtr() {
  modem_control_shadow = kDtrRtsRaised;
  cpu::outb(reg(kModemControl), kModemDtrRtsOut2);
}

int com_rx_ready() { return receive_queue.has_byte() ? 1 : 0; }

uint8_t com_rx() { return receive_queue.take(); }

void com_tx(uint8_t byte) {
  do {
    // Enabling the transmit interrupt while the holding register is empty raises one at once,
    // which starts an idle transmitter. A full queue is emptied only by the handler, so the caller
    // must have interrupts on.
    cpu::outb(reg(kInterruptEnable), kEnableReceiveTransmit);
  } while (read_shared(transmit_queue.out) == transmit_queue.in);
  // The byte is stored before in moves, so the handler cannot send an unfilled slot.
  transmit_queue.slot[transmit_queue.in] = byte;
  transmit_queue.in = transmit_queue.next(transmit_queue.in);
  // The handler may have found the queue empty and switched this interrupt off since the loop, so
  // it is enabled again now that a byte waits.
  cpu::outb(reg(kInterruptEnable), kEnableReceiveTransmit);
}
