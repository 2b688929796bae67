/*
 * Runs the whole program, or a test body in its place, on a simulated machine with a fast clock, a
 * temporary drive C and scripted peers on two serial lines. The constructor wires these together
 * and overlays the patch area, which the destructor restores. Every run is bounded by a switch-off
 * scheduled in machine time, and keys, incoming bytes and other actions are scheduled on the same
 * clock. The patch area and the current body are globals shared by all rigs, so runs must not
 * overlap.
 */
#include "rig/rig.h"

#include <stdlib.h>

#include <filesystem>
#include <utility>

#include "core/program.h"
#include "core/settings.h"
#include "screen/screen.h"
#include "screen/screen_copy.h"
#include "platform/firmware/bios_keyboard.h"
#include "platform/consoles/console.h"
#include "platform/consoles/keyboard.h"
#include "platform/chips/uart8250.h"

namespace rig {

namespace {

constexpr int64_t kCheckEveryNs = 10'000'000;

// The body that run() hands to the machine as its program.
std::function<void()>* current_body = nullptr;

// The entry point receives only argc and argv, so the body comes through current_body. start_up
// goes first so that the body finds the program initialised.
int body_program(int argc, char** argv) {
  start_up(argc, argv);
  (*current_body)();
  return 0;
}

// mkdtemp fills in the X's in place, so it needs a writable string. On failure the result is
// empty, and the destructor then removes nothing.
std::string make_drive_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "corvane-rig-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  return made ? std::string(made) : std::string();
}

}  // namespace

Rig::Rig(RigOptions options) : options_(std::move(options)), drive_dir_(make_drive_dir()) {
  platform::MachineConfig config;
  config.clock = platform::ClockMode::fast;
  config.memory_bytes = options_.memory_bytes;
  config.com[0] = &com1_;
  config.com[1] = &com2_;
  // The cable stands between the machine and com1_. The config holds a bare pointer, so
  // com1_cable_ keeps the object alive.
  if (options_.com1_cable) {
    com1_cable_ = options_.com1_cable(com1_);
    config.com[0] = com1_cable_.get();
  }
  config.drives = {platform::DriveMapping{'C', drive_dir_, options_.drive_size_bytes}};
  config.current_drive = 'C';
  config.command_tail = options_.command_tail;
  config.dos_without_aux_control = options_.dos_without_aux_control;
  RigMachine made = make_rig_machine(config, options_);
  machine_ = std::move(made.machine);
  uarts_[0] = made.uarts[0];
  uarts_[1] = made.uarts[1];
  for (size_t i = 0; i < sizeof patch_area.bytes; ++i) shipped_patch_area_.push_back(uint8_t(patch_area.bytes[i]));
  // Values go in low byte first: 9600 is 0x2580, stored as 0x80, 0x25. Both bytes must lie inside
  // the area.
  for (auto [offset, value] : options_.patches) {
    patch_area.bytes[offset] = uint8_t(value);
    patch_area.bytes[offset + 1] = uint8_t(value >> 8);
  }
  ScriptedPeer* peers[2] = {&com1_, &com2_};
  for (int i = 0; i < 2; ++i) {
    if (made.poll_line[i]) {
      peers[i]->attach(std::move(made.poll_line[i]));
    } else if (platform::Uart8250* uart = uarts_[i]) {
      peers[i]->attach([uart] { uart->poll_line(); });
    }
  }
}

Rig::~Rig() {
  // The machine goes before the directory its drive C maps to.
  machine_.reset();
  for (size_t i = 0; i < shipped_patch_area_.size(); ++i) patch_area.bytes[i] = shipped_patch_area_[i];
  std::error_code ignored;
  if (!drive_dir_.empty()) std::filesystem::remove_all(drive_dir_, ignored);
}

void Rig::at(double t, std::function<void()> action) { machine_->at(seconds(t), std::move(action)); }

void Rig::type(double t, std::string_view text, double spacing) {
  for (size_t i = 0; i < text.size(); ++i) key(t + double(i) * spacing, uint8_t(text[i]), 0);
}

void Rig::key(double t, uint8_t character, uint8_t scan_code) {
  at(t, [this, character, scan_code] { machine_->keyboard().push_key(character, scan_code); });
}

void Rig::say(double t, std::string_view bytes) {
  // The action runs later, when the caller's view may no longer be valid.
  std::string copy(bytes);
  at(t, [this, copy] { com1_.say(copy); });
}

void Rig::switch_off() {
  // The rows are saved before power goes off, because copy_row answers from them once the run is
  // over.
  copy_at_switch_off_.clear();
  for (int r = 0; r < screen_geometry.rows; ++r) copy_at_switch_off_.push_back(live_copy_row(r));
  machine_->power_off();
}

int Rig::run_program(platform::ProgramMain program) {
  running_ = true;
  int code = machine_->run(program);
  running_ = false;
  return code;
}

int Rig::boot(double limit) {
  at(limit, [this] { switch_off(); });
  return run_program(corvane_main);
}

// Polls done every 10 ms of machine time, each check scheduling the next. Meeting the condition
// and reaching the limit both end in switch_off, so the caller must check which one happened.
int Rig::boot_until(std::function<bool()> done, double limit) {
  auto check = std::make_shared<std::function<void()>>();
  *check = [this, done, check] {
    if (done()) {
      switch_off();
      return;
    }
    machine_->after(kCheckEveryNs, *check);
  };
  machine_->after(kCheckEveryNs, *check);
  int code = boot(limit);
  *check = nullptr;  // break the self-reference
  return code;
}

int Rig::run(std::function<void()> body, double limit) {
  at(limit, [this] { switch_off(); });
  // A pointer to the parameter is enough, since run_program returns before body goes out of scope.
  current_body = &body;
  int code = run_program(body_program);
  current_body = nullptr;
  return code;
}

std::string Rig::row(int r) const {
  const platform::Console& screen = machine_->screen();
  std::string text;
  for (int c = 0; c < screen.columns(); ++c) text += char(screen.char_at(r, c));
  return text;
}

std::string Rig::row_trimmed(int r) const {
  std::string text = row(r);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// Rows are searched one at a time, so text that runs over a row end is not found.
bool Rig::screen_shows(std::string_view text) const {
  for (int r = 0; r < machine_->screen().rows(); ++r)
    if (row(r).find(text) != std::string::npos) return true;
  return false;
}

std::string Rig::copy_row(int r) const {
  if (running_) return live_copy_row(r);
  // Empty for a row outside the snapshot, or when the program ended without a switch-off.
  return size_t(r) < copy_at_switch_off_.size() ? copy_at_switch_off_[size_t(r)] : std::string();
}

std::string Rig::live_copy_row(int r) const {
  const uint8_t* cells = screen_copy_row(uint16_t(r));
  std::string text(screen_geometry.columns, ' ');
  if (copy_row_unwritten(uint16_t(r))) return text;
  // A zero cell ends the row's text; the rest stays blank, so the result keeps the full width.
  for (int c = 0; c < screen_geometry.columns && cells[c] != 0; ++c) text[c] = char(cells[c]);
  return text;
}

double Rig::now() const { return double(machine_->now_ns()) / 1e9; }

}  // namespace rig
