#include "platform/dos/dos_services.h"

#include <algorithm>
#include <ctime>

#include "platform/dos/dos_call_helpers.h"
#include "platform/cpu/machine_exit.h"

namespace platform {

using dos::DosError;
using dos::fail;
using dos::succeed;

namespace {

constexpr uint8_t kDosMajor = 3, kDosMinor = 30;
constexpr uint8_t kBadSubfunction = 0xFF;
constexpr uint32_t kClusterBytes =
    uint32_t(DosServices::kBytesPerSector) * DosServices::kSectorsPerCluster;

std::tm local_time(std::chrono::system_clock::time_point moment) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

uint16_t clusters(uint64_t bytes) {
  return uint16_t(std::min<uint64_t>(bytes / kClusterBytes, 0xFFFF));
}

}  // namespace

DosServices::DosServices(FarMemory& memory, std::vector<DriveMapping> drives, char current_drive)
    : memory_(memory), drives_(drives, current_drive), power_on_drive_(drives_.current()) {
  reset();
}

void DosServices::reset() {
  files_.reset();
  searches_.reset();
  default_dta_.fill(0);
  dta_ = default_dta_.data();
  switch_char_ = '/';
  break_check_ = true;
  pending_scan_code_ = 0;
  drives_.select(power_on_drive_);
}

void DosServices::call(cpu::Regs& regs) {
  switch (regs.ah()) {
    case 0x06: return direct_console_io(regs); // direct console input and output
    case 0x0E: return select_drive(regs);      // select drive
    case 0x19: return current_drive(regs);     // current drive
    case 0x1A: return set_dta(regs);           // set disk transfer area
    case 0x25: return set_vector(regs);        // set interrupt vector
    case 0x2A: return get_date(regs);          // get date
    case 0x2C: return get_time(regs);          // get time
    case 0x2F: return get_dta(regs);           // get disk transfer area
    case 0x30: return version(regs);           // DOS version
    case 0x33: return break_check(regs);       // Ctrl-Break checking state
    case 0x35: return get_vector(regs);        // get interrupt vector
    case 0x36: return free_space(regs);        // free disk space
    case 0x37: return switch_character(regs);  // switch character
    case 0x3C: return create_file(regs);       // create file
    case 0x3D: return open_file(regs);         // open file
    case 0x3E: return close_file(regs);        // close handle
    case 0x3F: return read_file(regs);         // read
    case 0x40: return write_file(regs);        // write
    case 0x41: return delete_file(regs);       // delete file
    case 0x42: return seek_file(regs);         // move file pointer
    case 0x43: return file_attributes(regs);   // get or set attributes
    case 0x44: return device_control(regs);    // device control (IOCTL)
    case 0x4C: return exit_process(regs);      // end process
    case 0x4E: return find_first(regs);        // find first match
    case 0x4F: return find_next(regs);         // find next match
    case 0x56: return rename_file(regs);       // rename file
    case 0x57: return file_date_time(regs);    // get or set file date and time
    default: return fail(regs, DosError::invalid_function);
  }
}

void DosServices::select_drive(cpu::Regs& regs) {
  // A drive that does not exist leaves the current one; DOS reports the
  // number of drive letters either way.
  if (regs.dl() < 26) drives_.select(char('A' + regs.dl()));
  regs.set_al(uint8_t(drives_.letter_count()));
  succeed(regs);
}

void DosServices::current_drive(cpu::Regs& regs) {
  regs.set_al(uint8_t(drives_.current() - 'A'));
  succeed(regs);
}

void DosServices::set_dta(cpu::Regs& regs) {
  // Without a buffer the DTA goes back to DOS's own, so that a later
  // search never writes through a null pointer.
  dta_ = regs.ds_dx ? static_cast<uint8_t*>(regs.ds_dx) : default_dta_.data();
  succeed(regs);
}

void DosServices::get_dta(cpu::Regs& regs) {
  regs.es_di = dta_;
  succeed(regs);
}

void DosServices::set_vector(cpu::Regs& regs) {
  uint16_t slot = uint16_t(regs.al() * 4);
  memory_.write16(0, slot, regs.dx);
  memory_.write16(0, uint16_t(slot + 2), regs.ds);
  succeed(regs);
}

void DosServices::get_vector(cpu::Regs& regs) {
  uint16_t slot = uint16_t(regs.al() * 4);
  regs.bx = memory_.read16(0, slot);
  regs.es = memory_.read16(0, uint16_t(slot + 2));
  succeed(regs);
}

void DosServices::get_date(cpu::Regs& regs) {
  std::tm now = local_time(clock_ ? clock_() : std::chrono::system_clock::now());
  regs.cx = uint16_t(now.tm_year + 1900);
  regs.set_dh(uint8_t(now.tm_mon + 1));
  regs.set_dl(uint8_t(now.tm_mday));
  regs.set_al(uint8_t(now.tm_wday));
  succeed(regs);
}

void DosServices::get_time(cpu::Regs& regs) {
  auto moment = clock_ ? clock_() : std::chrono::system_clock::now();
  std::tm now = local_time(moment);
  auto since_second = moment - std::chrono::floor<std::chrono::seconds>(moment);
  auto hundredths =
      std::chrono::duration_cast<std::chrono::milliseconds>(since_second).count() / 10;
  regs.set_ch(uint8_t(now.tm_hour));
  regs.set_cl(uint8_t(now.tm_min));
  regs.set_dh(uint8_t(std::min(now.tm_sec, 59)));
  regs.set_dl(uint8_t(hundredths));
  succeed(regs);
}

void DosServices::version(cpu::Regs& regs) {
  regs.set_al(kDosMajor);
  regs.set_ah(kDosMinor);
  regs.bx = 0;
  regs.cx = 0;
  succeed(regs);
}

void DosServices::break_check(cpu::Regs& regs) {
  switch (regs.al()) {
    case 0: regs.set_dl(break_check_ ? 1 : 0); break;
    case 1: break_check_ = regs.dl() != 0; break;
    default: regs.set_al(kBadSubfunction); break;
  }
  succeed(regs);
}

void DosServices::free_space(cpu::Regs& regs) {
  dos::HostDrive* drive = drives_.drive(regs.dl());
  if (drive == nullptr || !drive->usable()) {
    regs.ax = 0xFFFF;  // invalid drive: DOS sets no carry here
    return;
  }
  dos::DriveSpace space = drive->space();
  regs.ax = kSectorsPerCluster;
  regs.bx = clusters(space.free_bytes);
  regs.cx = kBytesPerSector;
  regs.dx = std::max(clusters(space.total_bytes), regs.bx);
  succeed(regs);
}

void DosServices::switch_character(cpu::Regs& regs) {
  switch (regs.al()) {
    case 0:
      regs.set_dl(uint8_t(switch_char_));
      regs.set_al(0);
      break;
    case 1:
      switch_char_ = char(regs.dl());
      regs.set_al(0);
      break;
    default: regs.set_al(kBadSubfunction); break;
  }
  succeed(regs);
}

void DosServices::exit_process(cpu::Regs& regs) {
  // DOS closes the files of a process that ends.
  files_.reset();
  throw ProgramExit{regs.al()};
}

}  // namespace platform
