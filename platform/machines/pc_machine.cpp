// The assembly of the PC stand-in: which device sits at which port and on
// which interrupt line, the BIOS vectors and data area.
#include "platform/machines/pc_machine.h"

#include <string_view>

#include "platform/bios/bios_data_area.h"
#include "platform/bios/bios_keyboard.h"
#include "platform/bios/bios_timer.h"
#include "platform/bios/bios_video.h"
#include "platform/consoles/text_screen.h"
#include "platform/cpu/cpu.h"
#include "platform/cpu/far_memory.h"
#include "platform/devices/pic8259.h"
#include "platform/devices/pit8253.h"
#include "platform/devices/uart8250.h"
#include "platform/dos/dos_services.h"

namespace platform {
namespace {

// Ports.
constexpr uint16_t kPicPort = 0x20, kPicPortCount = 2;
constexpr uint16_t kPitPort = 0x40, kPitPortCount = 4;
constexpr uint16_t kUartPortCount = 8;
constexpr uint16_t kUartPort[2] = {0x3F8, 0x2F8};

// Interrupt lines and vectors.
constexpr int kTimerLine = 0;
constexpr int kUartLine[2] = {4, 3};
constexpr uint8_t kNonSpecificEoi = 0x20;
constexpr uint8_t kTimerVector = 0x08, kVideoVector = 0x10, kKeyboardVector = 0x16,
                  kCtrlBreakVector = 0x1B, kUserTickVector = 0x1C;

// BIOS data area contents at power-on.
constexpr uint16_t kEquipment = 0x0421;  // two serial ports, 80x25 colour, one diskette
constexpr uint16_t kMemorySizeKb = 640;
constexpr uint8_t kTextMode80 = 0x03;

}  // namespace

struct PcMachine::Parts {
  // Members are built in the order declared below, not in the order of this list, so screen must
  // stay ahead of video, and pic ahead of bios_timer, which receive them here.
  Parts(FarMemory& memory, Scheduler& scheduler, Cpu& cpu)
      : pit{scheduler}, com1{scheduler}, com2{scheduler}, screen{memory}, keyboard{memory},
        video{screen}, bios_timer{memory, pic, cpu} {}

  Pic8259 pic;
  Pit8253 pit;
  Uart8250 com1;
  Uart8250 com2;
  // Points into this same object, index 0 for com1 and 1 for com2, so a copied Parts would still
  // refer to the original's devices.
  Uart8250* uarts[2] = {&com1, &com2};
  TextScreen screen;
  BiosKeyboard keyboard;
  BiosVideo video;
  BiosTimer bios_timer;
};

// The base class is constructed first, which is why its memory, scheduler and CPU can be handed to
// Parts. Only the wiring is done here; device state is set in power_on_devices.
PcMachine::PcMachine(MachineConfig config)
    : Machine(std::move(config)), parts_(std::make_unique<Parts>(memory(), scheduler(), cpu())) {
  Parts& p = *parts_;
  map_ports(kPicPort, kPicPortCount, p.pic);
  map_ports(kPitPort, kPitPortCount, p.pit);
  p.pit.out0 = [this](bool high) { parts_->pic.set_line(kTimerLine, high); };
  for (int i = 0; i < 2; ++i) {
    map_ports(kUartPort[i], kUartPortCount, *p.uarts[i]);
    p.uarts[i]->irq = [this, i](bool high) { parts_->pic.set_line(kUartLine[i], high); };
    add_line_poll([this, i] { parts_->uarts[i]->poll_line(); });
  }
  p.keyboard.wait_for_key = [this] { cpu().wait_turn(); };
  // DOS writes to the console through the BIOS, as its CON driver does.
  dos().set_console_output([this](std::string_view text) {
    // Each character becomes one teletype call (AH = 0Eh, AL = character) made directly on the
    // video model, so it bypasses the handler on vector 10h and its mark_work check.
    for (char c : text) {
      cpu::Regs regs;
      regs.set_ah(0x0E);
      regs.set_al(uint8_t(c));
      parts_->video.call(regs);
    }
  });
}

// Defined here because unique_ptr needs the complete Parts to delete it, and the header only
// declares that type.
PcMachine::~PcMachine() = default;

int PcMachine::acknowledge_interrupt() { return parts_->pic.acknowledge(); }

void PcMachine::power_on_devices() {
  Parts& p = *parts_;
  p.pic.reset();
  p.pit.reset();
  for (int i = 0; i < 2; ++i) {
    p.uarts[i]->reset();
    p.uarts[i]->connect(config().com[i]);
  }
  p.screen.clear();
  p.video.reset();
  p.keyboard.reset();
}

void PcMachine::install_firmware_services() {
  FarMemory& bda = memory();
  bda.write16(bda::kSegment, bda::kSerialPorts, kUartPort[0]);
  bda.write16(bda::kSegment, bda::kSerialPorts + 2, kUartPort[1]);
  bda.write16(bda::kSegment, bda::kEquipment, kEquipment);
  bda.write16(bda::kSegment, bda::kMemorySizeKb, kMemorySizeKb);
  bda.write8(bda::kSegment, bda::kVideoMode, kTextMode80);
  bda.write16(bda::kSegment, bda::kVideoColumns, TextScreen::kColumns);

  // Each line first gets a handler that only sends the end-of-interrupt command, without which the
  // 8259 would hold the line in service and block it and lower priorities. The loop precedes the
  // specific handlers so that a vector named in both gets its own last.
  for (int line = 0; line < Pic8259::kLines; ++line) {
    install_firmware(uint8_t(Pic8259::kBiosVectorBase + line),
                     [this](cpu::Regs&) { parts_->pic.write(0, kNonSpecificEoi); });
  }
  install_firmware(kTimerVector, [this](cpu::Regs& regs) { parts_->bios_timer.tick(regs); });
  install_firmware(kVideoVector, [this](cpu::Regs& regs) {
    // A call counts as work only if it moved the screen's version; one that leaves it alone is not
    // marked.
    uint64_t before = parts_->screen.version();
    parts_->video.call(regs);
    if (parts_->screen.version() != before) cpu().mark_work();
  });
  install_firmware(kKeyboardVector, [this](cpu::Regs& regs) {
    // Likewise, a keyboard call is marked only when the buffer's head has moved.
    uint16_t before = parts_->keyboard.head();
    parts_->keyboard.call(regs);
    if (parts_->keyboard.head() != before) cpu().mark_work();
  });
  install_firmware(kCtrlBreakVector, [](cpu::Regs&) {});
  install_firmware(kUserTickVector, [](cpu::Regs&) {});
}

TextScreen& PcMachine::screen() { return parts_->screen; }
BiosKeyboard& PcMachine::keyboard() { return parts_->keyboard; }
// The index is used as it comes, so it must be 0 or 1.
Uart8250& PcMachine::uart(int index) { return *parts_->uarts[index]; }
Pic8259& PcMachine::pic() { return parts_->pic; }
Pit8253& PcMachine::pit() { return parts_->pit; }

}  // namespace platform
