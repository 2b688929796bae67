// The serial port: one channel of the memory-mapped dual serial controller,
// driven with interrupt-driven receive and transmit queues behind the
// memory-mapped 8259; its bit rate comes from an 8253 counter.
#include "core/settings.h"
#include "machine/byte_queue.h"
#include "machine/esc/esc_devices.h"
#include "machine/machine.h"

namespace {

using namespace esc;

// Register lists: pairs of register number and value, ended by 0xFF.
struct RegisterWrite {
  uint8_t number;
  uint8_t value;
};
constexpr uint8_t kEndOfList = 0xFF;
constexpr RegisterWrite kQuietList[] = {{0, 0x18}, {1, 0x04}, {2, 0x14}, {3, 0xC0},
                                        {4, 0x44}, {5, 0x60}, {kEndOfList, 0}};
constexpr RegisterWrite kActiveList[] = {{0, 0x18}, {1, 0x1F}, {2, 0x14}, {3, 0xC1},
                                         {4, 0x44}, {5, 0xEA}, {kEndOfList, 0}};

// Write register 0 commands.
constexpr uint8_t kResetExternalStatus = 0x10;
constexpr uint8_t kResetPendingTransmit = 0x28;
constexpr uint8_t kErrorReset = 0x30;
constexpr uint8_t kEndOfInterrupt = 0x38;
constexpr uint8_t kRegister2 = 2;
constexpr uint8_t kRegister5 = 5;

constexpr uint8_t kRegister5AtLoad = 0xEA;
constexpr uint8_t kDtrBit = 0x80;
constexpr uint8_t kBreakBit = 0x10;
constexpr uint8_t kSerialMaskBit = 0x02;

// Interrupt causes, the low three bits of register 2 on channel B.
constexpr uint8_t kCauseMask = 0x07;

// 8253 mode bytes: counters 0 and 1 as square waves, low then high byte.
constexpr uint8_t kCounter0SquareWave = 0x36;
constexpr uint8_t kCounter1SquareWave = 0x76;

struct BaudEntry {
  uint16_t rate;
  uint16_t count;
};
constexpr BaudEntry kBaudTable[] = {
    {38400, 2}, {19200, 4}, {9600, 8}, {4800, 16}, {2400, 32}, {1200, 65}, {600, 130}, {300, 260},
};

// In both queues in is the next slot to fill and out the slot last taken: next(out) == in means
// empty, in == out means full.
ByteQueue<200> receive_queue;
ByteQueue<134> transmit_queue;
// Nonzero when no transmit interrupt is expected, so a newly queued byte needs
// kick_idle_transmitter to start it.
volatile uint8_t transmitter_idle = 1;
uint8_t register5_shadow = kRegister5AtLoad;
uint16_t control_address = kSerialControlA;
cpu::FarPtr previous_serial_handler{};

uint16_t data_address() { return uint16_t(control_address - 2); }

// A pair takes two writes to the same control address, the register number and then its value; the
// value beside kEndOfList is not sent.
void write_list(uint16_t control, const RegisterWrite* list) {
  for (; list->number != kEndOfList; ++list) {
    device_write(control, list->number);
    device_write(control, list->value);
  }
}

// The interrupt handler writes to the same control address, so interrupts stay off to keep the
// register number and its value together.
void write_register5() {
  uint16_t flags = cpu::save_flags();
  cpu::cli();
  device_write(control_address, kRegister5);
  device_write(control_address, register5_shadow);
  cpu::restore_flags(flags);
}

// The shadow keeps the register's other bits: from 0xEA, dropping DTR gives 0x6A and starting a
// break gives 0xFA. The nested write_register5 restores flags saved with interrupts already off,
// so the hold lasts to the end.
void set_register5_bit(uint8_t bit, bool on) {
  uint16_t flags = cpu::save_flags();
  cpu::cli();
  register5_shadow = on ? uint8_t(register5_shadow | bit) : uint8_t(register5_shadow & ~bit);
  write_register5();
  cpu::restore_flags(flags);
}

// Run by the interrupt handler and, for an idle transmitter, by com_tx.
void transmit_step() {
  // The byte after out is due. If that slot is in, nothing waits: the pending transmit interrupt
  // is reset, and com_tx must start the next byte itself.
  uint16_t next = transmit_queue.next(transmit_queue.out);
  if (next == transmit_queue.in) {
    transmitter_idle = 1;
    device_write(control_address, kResetPendingTransmit);
    return;
  }
  transmit_queue.out = next;
  device_write(data_address(), transmit_queue.slot[next]);
  transmitter_idle = 0;
}

void receive_step() {
  // The byte is read from the controller even when the queue is full; it is then dropped and the
  // queued bytes stay.
  uint8_t byte = device_read(data_address());
  if (receive_queue.in != receive_queue.out) {
    receive_queue.slot[receive_queue.in] = byte;
    receive_queue.in = receive_queue.next(receive_queue.in);
  }
}

// One cause is served per interrupt.
void serial_interrupt(cpu::Regs&) {
  device_write(kPicCommand, kNonSpecificEoi);
  device_write(kSerialControlB, kRegister2);
  // Causes 4 apart are handled alike, because control_address already names the open channel.
  // Values 3 and 7 fall to the error reset.
  switch (device_read(kSerialControlB) & kCauseMask) {
    case 0: case 4: transmit_step(); break;
    case 1: case 5:
      device_read(control_address);
      device_write(control_address, kResetExternalStatus);
      break;
    case 2: case 6: receive_step(); break;
    default: device_write(control_address, kErrorReset); break;
  }
  device_write(kSerialControlA, kEndOfInterrupt);
}

// Runs the transmit step for an idle transmitter, with interrupts held off.
void kick_idle_transmitter() {
  // The test and the step must not be split: the handler could run transmit_step in between and
  // move out as well. Interrupts are on afterwards, whatever they were before.
  cpu::cli();
  if (transmitter_idle) transmit_step();
  cpu::sti();
}

}  // namespace

namespace esc {

void serial_reset() {
  receive_queue = {};
  transmit_queue = {};
  transmitter_idle = 1;
  register5_shadow = kRegister5AtLoad;
  control_address = kSerialControlA;
  previous_serial_handler = {};
}

}  // namespace esc

void com_open() {
  previous_serial_handler = read_vector(kSerialVector);
  write_vector(kSerialVector, cpu::routine_address(serial_interrupt));
  cpu::cli();
  // Both channels are quieted first; then the low bit of com_port picks the one that gets the
  // active list.
  write_list(kSerialControlA, kQuietList);
  write_list(kSerialControlB, kQuietList);
  control_address = uint16_t(kSerialControlA + (settings.com_port & 1));
  write_list(control_address, kActiveList);
  device_read(control_address);
  // A clear bit in the 8259 mask lets the line through. This comes after the vector and the
  // channel are set up, so the first interrupt finds both ready.
  device_write(kPicMask, uint8_t(device_read(kPicMask) & ~kSerialMaskBit));
  transmitter_idle = 1;
  cpu::sti();
}

void com_close() {
  uint16_t flags = cpu::save_flags();
  cpu::cli();
  device_write(kPicMask, uint8_t(device_read(kPicMask) | kSerialMaskBit));
  write_vector(kSerialVector, previous_serial_handler);
  cpu::restore_flags(flags);
}

// Returns 0 and leaves the counter alone for a rate not in the table. For 300 the count is 260, or
// 0x0104, sent as 0x04 and then 0x01.
uint16_t com_set_baud(uint16_t rate) {
  for (const BaudEntry& entry : kBaudTable) {
    if (entry.rate != rate) continue;
    if (settings.com_port == 0) {
      program_counter(kCounter0SquareWave, kTimerCounter0, entry.count);
    } else {
      program_counter(kCounter1SquareWave, kTimerCounter1, entry.count);
    }
    return rate;
  }
  return 0;
}

void com_break(int start) { set_register5_bit(kBreakBit, start != 0); }
void com_drop_dtr() { set_register5_bit(kDtrBit, false); }
void com_raise_dtr() { set_register5_bit(kDtrBit, true); }

int com_rx_ready() {
  // Bytes arrive only through the handler, so com_rx would spin here for ever with interrupts off.
  cpu::sti();
  uint16_t in = read_shared(receive_queue.in);
  return ByteQueue<200>::next(receive_queue.out) != in ? 1 : 0;
}

uint8_t com_rx() {
  while (!com_rx_ready()) {
  }
  // Moving out before reading the slot is harmless, since receive_step does not store while in
  // equals out and so cannot overwrite this slot.
  receive_queue.out = receive_queue.next(receive_queue.out);
  return receive_queue.slot[receive_queue.out];
}

void com_tx(uint8_t byte) {
  cpu::sti();
  while (read_shared(transmit_queue.out) == transmit_queue.in) kick_idle_transmitter();
  // The slot is filled before in moves, so the handler cannot send a slot that has no byte yet.
  transmit_queue.slot[transmit_queue.in] = byte;
  transmit_queue.in = transmit_queue.next(transmit_queue.in);
  kick_idle_transmitter();
}
