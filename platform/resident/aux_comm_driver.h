// The communications driver of the Rainbow's DOS: the control blocks of
// function 44h on AUX carried out on one channel of the machine's 7201.
// Received characters are taken by its interrupt service into a buffer of
// its own as they arrive, so that a program polling now and then loses
// none; it sends by polling. Its baud rate generator follows the speed
// codes of the communications control block.
//
// Communications control block (21 bytes): offset 0 function (0: set the
// line parameters), 1 result (0xFF when carried out), 9 and 10 the
// transmit and receive speed codes. Character control block (3 bytes):
// offset 0 function, 1 status, 2 data; functions 7 receive one character
// (status 0xFF with it in the data byte, 0 when none), 9 transmit status
// (0xFF when a character may be sent), 10 send the data byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace platform {

class Sio7201;

class AuxCommDriver {
 public:
  AuxCommDriver(Sio7201& sio, int channel);

  // Power-on: 8 data bits, 1 stop bit, no parity, receiver and transmitter
  // on, DTR and RTS raised, 300 bit/s.
  void reset();
  // One control call. Returns true when it changed something (a line
  // parameter, a character taken or sent), false for a look that found
  // nothing to do.
  bool control(uint8_t* block, uint16_t size);
  // The DTR latch (the machine's port 02h).
  void set_dtr(bool raised);
  // The controller's interrupt: takes what the channel has received.
  void service();

  static constexpr size_t kBufferSize = 512;  // received bytes; more are lost

  // The bit rate of a speed code; 0 for a code the driver lacks.
  static uint32_t rate_of_code(uint8_t code);

 private:
  bool set_line_parameters(uint8_t* block, uint16_t size);
  uint8_t read_register(uint8_t number);
  void write_register(uint8_t number, uint8_t value);

  Sio7201& sio_;
  int channel_;
  uint8_t register5_ = 0;
  std::deque<uint8_t> received_;
};

}  // namespace platform
