// Interrupt 21h function 44h, device control: the control data of the
// auxiliary device, for the machine's communications driver.
#include "platform/dos/dos_call_helpers.h"
#include "platform/dos/dos_services.h"

namespace platform {
namespace {

constexpr uint8_t kReceiveControlData = 0x02;
constexpr uint16_t kAuxHandle = 3;

}  // namespace

void DosServices::device_control(cpu::Regs& regs) {
  if (regs.al() != kReceiveControlData || regs.bx != kAuxHandle || !aux_control_ || regs.ds_dx == nullptr) {
    return dos::fail(regs, dos::DosError::invalid_function);
  }
  aux_control_(static_cast<uint8_t*>(regs.ds_dx), regs.cx);
  regs.ax = regs.cx;
  dos::succeed(regs);
}

}  // namespace platform
