// The serial port of the ANSI-console build: the BIOS serial services for
// data and speed; DTR dropped through the peripheral controller at ports
// 0x100 (data) and 0x104 (status, bit 7 ready) and raised again by
// initialising the port. This machine cannot send a break.
#include "core/settings.h"
#include "machine/ansi/ansi_console_output.h"
#include "machine/bios/bios_serial_calls.h"
#include "machine/machine.h"
#include "platform/cpu/cpu_api.h"

namespace {

constexpr uint16_t kControllerData = 0x100;
constexpr uint16_t kControllerStatus = 0x104;
constexpr uint8_t kControllerReady = 0x80;
// How many times a byte waits for the ready bit before the command is
// given up: far more than a working controller needs, and short enough
// that a controller that stays busy does not hold interrupts off for long.
constexpr int kReadyPolls = 1000;
constexpr uint32_t kPauseTurns = 65536;

uint16_t bios_port() { return uint16_t(settings.com_port); }

// Writes one command byte once the controller is ready; false when it
// stayed busy.
bool controller_send(uint8_t byte) {
  for (int poll = 0; poll < kReadyPolls; ++poll) {
    if (cpu::inb(kControllerStatus) & kControllerReady) {
      cpu::outb(kControllerData, byte);
      return true;
    }
  }
  return false;
}

// The DTR-drop command, with interrupts disabled. A controller that stays
// busy ends it where it stands: DTR may stay raised, and the program goes on.
void send_dtr_drop_command() {
  constexpr uint8_t kFirstPart[] = {0xA4, 0xA3, 0xF1, 0x05, 0xA3, 0xF1, 0x00};
  for (uint8_t byte : kFirstPart) {
    if (!controller_send(byte)) return;
  }
  for (uint32_t turn = 0; turn < kPauseTurns; ++turn) asm volatile("");
  controller_send(0xA5);
}

}  // namespace

void com_open() {
  bios_serial_initialise(bios_port(), kBiosCode1200);
  console_write_sequence(settings.com_port == 0 ? "[0<" : "[0>");
}

void com_close() {}

uint16_t com_set_baud(uint16_t rate) { return bios_serial_set_baud(bios_port(), rate); }

void com_break(int) {}

void com_raise_dtr() { com_set_baud(settings.baud_rate); }

void com_drop_dtr() {
  com_set_baud(settings.baud_rate);
  uint16_t flags = cpu::save_flags();
  cpu::cli();
  send_dtr_drop_command();
  cpu::restore_flags(flags);
}

int com_rx_ready() { return bios_serial_rx_ready(bios_port()); }

uint8_t com_rx() { return bios_serial_receive(bios_port()); }

void com_tx(uint8_t byte) { bios_serial_send(bios_port(), byte); }
