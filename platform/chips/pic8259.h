// The 8259A programmable interrupt controller, one chip as on the PC/XT.
// The machine maps its two addresses (offset 0 command, 1 mask): on the PC
// ports 0x20 and 0x21.
//
// Requests are edge-triggered: a rising edge on a line latches its bit in
// the request register (IRR) until the CPU acknowledges it. Priorities are
// fixed, line 0 highest. A request is passed to the CPU only when it is
// unmasked (IMR) and no request of equal or higher priority is in service
// (ISR). The CPU's acknowledge moves the bit from IRR to ISR; an end of
// interrupt command clears it again. In automatic end-of-interrupt mode
// (ICW4 bit 1) the acknowledge clears it at once and handlers signal
// nothing.
#pragma once

#include <cstdint>

namespace platform {

class Pic8259 {
 public:
  static constexpr int kLines = 8;
  // As the PC BIOS leaves it: timer (0), keyboard (1) and diskette (6)
  // enabled, the others masked; vectors 08h..0Fh.
  static constexpr uint8_t kBiosMask = 0xBC;
  static constexpr uint8_t kBiosVectorBase = 0x08;

  // What the machine's firmware leaves programmed at power-on: the mask,
  // the vector of line 0 and the end-of-interrupt mode.
  explicit Pic8259(uint8_t power_on_mask = kBiosMask, uint8_t vector_base = kBiosVectorBase,
                   bool auto_eoi = false)
      : power_on_mask_(power_on_mask),
        power_on_vector_base_(vector_base),
        power_on_auto_eoi_(auto_eoi) {
    reset();
  }

  uint8_t read(int offset);
  void write(int offset, uint8_t value);
  void reset();

  // The request lines.
  void raise(int line);
  void lower(int line);
  void set_line(int line, bool high) { high ? raise(line) : lower(line); }

  // INTA: the vector of the request to deliver now, its bit moved from IRR
  // to ISR; -1 when none may be delivered.
  int acknowledge();
  // The line acknowledge() would hand over, -1 when none.
  int deliverable_line() const;
  // The chip's INT output: high while deliverable_line() has a line. Kept
  // up to date by every change of the chip, so that the CPU, which looks
  // at it at every platform call, reads one flag (Cpu::connect_request_line).
  const bool& request_output() const { return requesting_; }

  uint8_t irr() const { return irr_; }
  uint8_t isr() const { return isr_; }
  uint8_t imr() const { return imr_; }
  uint8_t vector_base() const { return vector_base_; }
  bool auto_eoi() const { return auto_eoi_; }

 private:
  enum class InitStep { none, icw2, icw3, icw4 };
  void write_command(uint8_t value);
  void write_data(uint8_t value);
  void end_of_interrupt(uint8_t value);
  void update_output() { requesting_ = deliverable_line() >= 0; }

  uint8_t power_on_mask_;
  uint8_t power_on_vector_base_;
  bool power_on_auto_eoi_;
  bool auto_eoi_ = false;
  uint8_t irr_ = 0;
  uint8_t isr_ = 0;
  uint8_t imr_ = 0;
  uint8_t lines_ = 0;  // current level of each request line
  uint8_t vector_base_ = 0;
  bool read_isr_ = false;  // OCW3 read select: ISR, else IRR
  bool single_ = true;     // ICW1: no cascade, so no ICW3
  bool expect_icw4_ = false;
  InitStep init_step_ = InitStep::none;
  bool requesting_ = false;
};

}  // namespace platform
