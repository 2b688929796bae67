// The serial port through the communications control calls of the
// Rainbow's DOS (function 44h, sub-function 02h, on handle 3, the auxiliary
// device), and DTR on I/O port 02h. There is no break.
#include "core/settings.h"
#include "machine/machine.h"
#include "machine/rainbow/rainbow_console.h"
#include "platform/cpu/cpu_api.h"

namespace {

constexpr uint8_t kDos = 0x21;
constexpr uint8_t kIoctl = 0x44, kReceiveControlData = 0x02, kExit = 0x4C;
constexpr uint16_t kAuxHandle = 3;
constexpr uint8_t kCallDone = 0xFF;

constexpr uint16_t kDtrPort = 0x02;
constexpr uint8_t kDtrRaised = 0x00, kDtrDropped = 0x04;

// The communications control block.
constexpr int kControlBlockSize = 21;
constexpr int kFunction = 0, kResult = 1, kTransmitSpeed = 9, kReceiveSpeed = 10;
constexpr uint8_t kSetLineParameters = 0;
constexpr uint8_t kSpeed300 = 7;

// The character control block: function, status, data.
constexpr uint8_t kReceiveCharacter = 7, kTransmitStatus = 9, kSendCharacter = 10;

// Lies outside 0 to 255, so a received zero byte still counts as a character.
constexpr int kNoCharacter = -1;

struct SpeedCode {
  uint16_t rate;
  uint8_t code;
};
constexpr SpeedCode kSpeedCodes[] = {
    {110, 3},   {150, 5},   {200, 6},   {300, 7},   {600, 8},   {1200, 9},  {1800, 10},
    {2000, 11}, {2400, 12}, {3600, 13}, {4800, 14}, {7200, 15}, {9600, 16}, {19200, 17},
};

uint8_t control_block[kControlBlockSize] = {};
int look_ahead = kNoCharacter;

// The block carries the request in and the answer out: DOS writes its result into the same bytes,
// where the callers read it.
void control_call(uint8_t* block, uint16_t size) {
  cpu::Regs regs;
  regs.set_ah(kIoctl);
  regs.set_al(kReceiveControlData);
  regs.bx = kAuxHandle;
  regs.cx = size;
  regs.ds_dx = block;
  cpu::int86(kDos, regs);
}

struct CharacterCall {
  uint8_t status;
  uint8_t data;
};

CharacterCall character_call(uint8_t function, uint8_t data = 0) {
  uint8_t block[3] = {function, 0, data};
  control_call(block, sizeof block);
  return {block[1], block[2]};
}

// Sends the whole block again, so the line parameters that com_open stored go along with a new
// speed. com_open must therefore have run before com_set_baud.
void set_speed(uint8_t code) {
  control_block[kFunction] = kSetLineParameters;
  control_block[kTransmitSpeed] = code;
  control_block[kReceiveSpeed] = code;
  control_call(control_block, kControlBlockSize);
}

// The endless loop keeps the promise not to return, should the DOS call ever come back.
[[noreturn]] void exit_program(uint8_t code) {
  cpu::Regs regs;
  regs.set_ah(kExit);
  regs.set_al(code);
  cpu::int86(kDos, regs);
  for (;;) {
  }
}

}  // namespace

void rainbow_serial_reset() {
  for (uint8_t& byte : control_block) byte = 0;
  look_ahead = kNoCharacter;
}

void com_open() {
  look_ahead = kNoCharacter;
  com_raise_dtr();
  // Clearing the block also clears the result byte, so a value of 0xFF after the call must have
  // come from DOS.
  for (uint8_t& byte : control_block) byte = 0;
  control_block[4] = 1;
  control_block[7] = 4;
  control_block[8] = 3;
  control_block[13] = 1;
  control_block[14] = 1;
  set_speed(kSpeed300);
  // Without that answer the program ends here with exit code 1, so a return from com_open means
  // the call was accepted.
  if (control_block[kResult] != kCallDone) {
    rainbow_console_write("Requires MS-DOS version 2.05 or later ... sorry.\r\n");
    exit_program(1);
  }
}

void com_close() {}

// A rate not in the table, such as 38400, returns 0 and sends nothing to DOS.
uint16_t com_set_baud(uint16_t rate) {
  for (const SpeedCode& entry : kSpeedCodes) {
    if (entry.rate == rate) {
      set_speed(entry.code);
      return rate;
    }
  }
  return 0;
}

void com_break(int) {}
void com_raise_dtr() { cpu::outb(kDtrPort, kDtrRaised); }
void com_drop_dtr() { cpu::outb(kDtrPort, kDtrDropped); }

// Asking DOS for a character also takes it, so it is held in look_ahead until com_rx collects it.
// Further calls before then report it again without fetching another, which would overwrite it.
int com_rx_ready() {
  if (look_ahead == kNoCharacter) {
    CharacterCall received = character_call(kReceiveCharacter);
    if (received.status == kCallDone) look_ahead = received.data;
  }
  return look_ahead != kNoCharacter ? 1 : 0;
}

uint8_t com_rx() {
  while (!com_rx_ready()) {
  }
  uint8_t byte = uint8_t(look_ahead);
  // Emptying look_ahead lets the next com_rx_ready ask DOS again; otherwise the same byte would be
  // returned for ever.
  look_ahead = kNoCharacter;
  return byte;
}

void com_tx(uint8_t byte) {
  // Blocks for as long as DOS reports status 0 for the transmitter; there is no queue or time
  // limit here.
  while (character_call(kTransmitStatus).status == 0) {
  }
  character_call(kSendCharacter, byte);
}
