// A test rig for the program: a freshly booted stand-in machine in the fast
// clock, scripted peers on both serial ports, a temporary C: drive, keys and
// line traffic scheduled on the virtual clock, and views of the screen.
// The machine is the one of the build the test program is linked with
// (make_rig_machine, one definition per build: rig/rig_machine_*.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/firmware/bios_keyboard.h"
#include "platform/boards/machine.h"
#include "platform/boards/pc_board.h"
#include "platform/boards/pc_machine.h"
#include "platform/boards/sanyo_machine.h"
#include "platform/chips/pic8259.h"
#include "platform/consoles/text_screen.h"
#include "platform/chips/uart8250.h"
#include "rig/scripted_peer.h"

namespace rig {

// The build's machine, and its two serial ports' UARTs for the peers (or,
// on a machine without 8250s, what polls each port's line).
struct RigMachine {
  std::unique_ptr<platform::Machine> machine;
  platform::Uart8250* uarts[2] = {nullptr, nullptr};
  std::function<void()> poll_line[2];
};
struct RigOptions;
RigMachine make_rig_machine(platform::MachineConfig config, const RigOptions& options);

// make_rig_machine for a machine built on the PC board.
template <typename MachineType>
RigMachine rig_machine_on_pc_board(platform::MachineConfig config) {
  auto machine = std::make_unique<MachineType>(std::move(config));
  RigMachine made;
  made.uarts[0] = machine->board().uarts[0];
  made.uarts[1] = machine->board().uarts[1];
  made.machine = std::move(machine);
  return made;
}

struct RigOptions {
  bool dos_without_aux_control = false;
  uint32_t memory_bytes = 256 * 1024;
  std::string command_tail{};
  uint64_t drive_size_bytes = 0;  // 0: the host's free space
  // Words of the patch area as an installer would have set them in the
  // program file (offset, value); the shipped bytes come back afterwards.
  std::vector<std::pair<uint16_t, uint16_t>> patches{};
  // The Sanyo's resident system as its machine boots it.
  platform::SanyoSystemImage sanyo_system{};
  // What stands between COM1 and its peer (a noisy line, say); nothing:
  // the peer is plugged straight in.
  using Cable = std::function<std::unique_ptr<platform::LineEndpoint>(platform::LineEndpoint& peer)>;
  Cable com1_cable{};
};

// Seconds of virtual time as the clock's nanoseconds.
constexpr int64_t seconds(double s) { return int64_t(s * 1e9); }

class Rig {
 public:
  explicit Rig(RigOptions options = {});
  ~Rig();

  // The PC build's machine (and those built on it).
  platform::PcMachine& machine() { return dynamic_cast<platform::PcMachine&>(*machine_); }
  // The machine as the type of another build.
  template <typename MachineType>
  MachineType& machine_as() { return dynamic_cast<MachineType&>(*machine_); }
  // The screen of whichever machine it is.
  const platform::Console& console() const { return machine_->screen(); }
  platform::Uart8250& uart(int index) { return *uarts_[index]; }
  ScriptedPeer& peer() { return com1_; }   // on COM1
  ScriptedPeer& peer2() { return com2_; }  // on COM2
  platform::LineEndpoint* com1_cable() { return com1_cable_.get(); }  // RigOptions::com1_cable's
  const std::string& drive_dir() const { return drive_dir_; }

  // Scripting, at a virtual time in seconds since power-on.
  void at(double t, std::function<void()> action);
  // Keys typed from time t on, one every `spacing` seconds (the program
  // reads the keyboard once per timer tick).
  void type(double t, std::string_view text, double spacing = 0.12);
  void key(double t, uint8_t character, uint8_t scan_code);
  // The far end says `bytes` at time t.
  void say(double t, std::string_view bytes);

  // Boots the program and runs it until it exits or `limit` seconds have
  // passed, when the machine is switched off. Returns the exit code, or -1
  // when switched off.
  int boot(double limit);
  // Like boot, but ends as soon as `done` holds (checked every 10 ms).
  int boot_until(std::function<bool()> done, double limit);

  // Runs `body` as the program, after the program's own start-up, then
  // switches off. For tests of pieces of the program.
  int run(std::function<void()> body, double limit = 600);

  // The screen as the user sees it.
  std::string row(int r) const;       // raw PC bytes, a whole row
  std::string row_trimmed(int r) const;  // trailing blanks dropped
  bool screen_shows(std::string_view text) const;
  // Screen row r as a repaint from the screen copy would draw it (empty
  // cells and unwritten rows as blanks). After a run, as it was when the
  // machine was switched off.
  std::string copy_row(int r) const;
  double now() const;  // virtual seconds

 private:
  RigOptions options_;
  std::vector<uint8_t> shipped_patch_area_;
  std::string drive_dir_;
  ScriptedPeer com1_;
  ScriptedPeer com2_;
  std::unique_ptr<platform::LineEndpoint> com1_cable_;
  std::unique_ptr<platform::Machine> machine_;
  platform::Uart8250* uarts_[2] = {nullptr, nullptr};
  bool running_ = false;
  // The screen copy lives in the program's memory, which goes with the
  // run; its rows are kept here when the machine is switched off.
  std::vector<std::string> copy_at_switch_off_;

  std::string live_copy_row(int r) const;
  void switch_off();
  int run_program(platform::ProgramMain program);
};

}  // namespace rig
