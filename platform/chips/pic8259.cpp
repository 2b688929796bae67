#include "platform/chips/pic8259.h"

namespace platform {
namespace {

constexpr uint8_t kIcw1 = 0x10;         // command port, bit 4: start of initialisation
constexpr uint8_t kIcw1NeedsIcw4 = 0x01;
constexpr uint8_t kIcw1Single = 0x02;
constexpr uint8_t kOcw3 = 0x08;         // command port, bit 3 with bit 4 clear
constexpr uint8_t kOcw3ReadRegister = 0x02;  // bit 1: bit 0 selects the register
constexpr uint8_t kOcw3SelectIsr = 0x01;
constexpr uint8_t kOcw2Eoi = 0x20;
constexpr uint8_t kOcw2Specific = 0x40;
constexpr uint8_t kOcw2LineMask = 0x07;
constexpr uint8_t kIcw4AutoEoi = 0x02;

uint8_t bit(int line) { return uint8_t(1u << line); }

}  // namespace

void Pic8259::reset() {
  irr_ = 0;
  isr_ = 0;
  imr_ = power_on_mask_;
  lines_ = 0;
  vector_base_ = power_on_vector_base_;
  auto_eoi_ = power_on_auto_eoi_;
  read_isr_ = false;
  single_ = true;
  expect_icw4_ = false;
  init_step_ = InitStep::none;
  update_output();
}

uint8_t Pic8259::read(int offset) {
  if (offset & 1) return imr_;
  return read_isr_ ? isr_ : irr_;
}

void Pic8259::write(int offset, uint8_t value) {
  if (offset & 1) {
    write_data(value);
  } else {
    write_command(value);
  }
  update_output();
}

void Pic8259::write_command(uint8_t value) {
  if (value & kIcw1) {
    // ICW1 starts over: mask and in-service cleared, IRR read selected,
    // latched requests forgotten (a line must rise again).
    irr_ = 0;
    isr_ = 0;
    imr_ = 0;
    read_isr_ = false;
    single_ = (value & kIcw1Single) != 0;
    expect_icw4_ = (value & kIcw1NeedsIcw4) != 0;
    auto_eoi_ = false;  // until an ICW4 says otherwise
    init_step_ = InitStep::icw2;
    return;
  }
  if (value & kOcw3) {
    if (value & kOcw3ReadRegister) read_isr_ = (value & kOcw3SelectIsr) != 0;
    return;  // special mask and poll modes are not used on the PC
  }
  if (value & kOcw2Eoi) end_of_interrupt(value);
  // Rotation commands without EOI are accepted and ignored: priorities stay fixed.
}

void Pic8259::end_of_interrupt(uint8_t value) {
  if (value & kOcw2Specific) {
    isr_ = uint8_t(isr_ & ~bit(value & kOcw2LineMask));
    return;
  }
  for (int line = 0; line < kLines; ++line) {
    if (isr_ & bit(line)) {
      isr_ = uint8_t(isr_ & ~bit(line));
      return;
    }
  }
}

void Pic8259::write_data(uint8_t value) {
  switch (init_step_) {
    case InitStep::icw2:
      vector_base_ = uint8_t(value & 0xF8);
      init_step_ = !single_ ? InitStep::icw3 : expect_icw4_ ? InitStep::icw4 : InitStep::none;
      return;
    case InitStep::icw3:
      init_step_ = expect_icw4_ ? InitStep::icw4 : InitStep::none;
      return;
    case InitStep::icw4:  // 8086 mode assumed; buffered and nested modes are not modelled
      auto_eoi_ = (value & kIcw4AutoEoi) != 0;
      init_step_ = InitStep::none;
      return;
    case InitStep::none:
      imr_ = value;  // OCW1
      return;
  }
}

void Pic8259::raise(int line) {
  if (!(lines_ & bit(line))) irr_ = uint8_t(irr_ | bit(line));
  lines_ = uint8_t(lines_ | bit(line));
  update_output();
}

void Pic8259::lower(int line) { lines_ = uint8_t(lines_ & ~bit(line)); }

int Pic8259::deliverable_line() const {
  if (init_step_ != InitStep::none) return -1;
  uint8_t pending = uint8_t(irr_ & ~imr_);
  if (pending == 0) return -1;  // the usual answer: asked at every platform call
  for (int line = 0; line < kLines; ++line) {
    if (isr_ & bit(line)) return -1;  // this one, and everything below it, waits
    if (pending & bit(line)) return line;
  }
  return -1;
}

int Pic8259::acknowledge() {
  int line = deliverable_line();
  if (line < 0) return -1;
  irr_ = uint8_t(irr_ & ~bit(line));
  if (!auto_eoi_) isr_ = uint8_t(isr_ | bit(line));
  update_output();
  return vector_base_ + line;
}

}  // namespace platform
