// DOS for the stand-in machine: the interrupt 21h functions the program
// uses, over host directories as drives.
//
// Registers follow the DOS calling conventions; on failure the carry flag
// is set and AX holds the DOS error code. Buffers and names are host
// pointers: ds_dx for DS:DX, es_di for ES:DI (the new name of a rename).
// Get DTA (2Fh) returns the DTA's host pointer in es_di, standing for ES:BX.
//
//   06h direct console I/O
//   0Eh select drive      19h current drive     1Ah set DTA     2Fh get DTA
//   25h set vector        35h get vector        2Ah get date    2Ch get time
//   30h version (3.30)    33h Ctrl-Break state  36h free space  37h switch character
//   3Ch create  3Dh open  3Eh close  3Fh read  40h write  41h delete  42h seek
//   43h attributes  4Ch exit  4Eh find first  4Fh find next  56h rename
//   57h file date and time
//   44h device control, sub-function 02h on handle 3 (AUX): the control
//       block at DS:DX, CX bytes, to the machine's communications driver;
//       invalid function on a DOS that has none
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/cpu/cpu_api.h"
#include "platform/dos/directory_search.h"
#include "platform/dos/drive_set.h"
#include "platform/dos/file_table.h"
#include "platform/cpu/far_memory.h"
#include "platform/boards/machine.h"

namespace platform {

class DosServices {
 public:
  // Receives what the program writes to standard output, standard error and
  // CON. Without one, console output is dropped.
  using ConsoleOutput = std::function<void(std::string_view text)>;
  // The next key of the console's keyboard (scan code in the high byte,
  // character in the low; character 0 for an extended key), or -1 when none
  // is waiting. Without one, no key ever comes.
  using ConsoleInput = std::function<int()>;
  // The wall clock behind get date and get time; the host's by default.
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  // The communications driver behind AUX's control data: carries out the
  // control block of `size` bytes in place.
  using AuxControl = std::function<void(uint8_t* block, uint16_t size)>;

  // Drive sizes: clusters of 4 sectors of 512 bytes.
  static constexpr uint16_t kBytesPerSector = 512;
  static constexpr uint16_t kSectorsPerCluster = 4;

  DosServices(FarMemory& memory, std::vector<DriveMapping> drives, char current_drive);
  DosServices(const DosServices&) = delete;
  DosServices& operator=(const DosServices&) = delete;

  // One interrupt 21h call.
  void call(cpu::Regs& regs);
  // Power-on: every handle closed, the default DTA, switch character '/',
  // Ctrl-Break checking on, the first current drive.
  void reset();

  void set_console_output(ConsoleOutput output) { console_output_ = std::move(output); }
  void set_clock(Clock clock) { clock_ = std::move(clock); }
  void set_console_input(ConsoleInput input) { console_input_ = std::move(input); }
  void set_aux_control(AuxControl control) { aux_control_ = std::move(control); }
  // Keys taken from the console so far (so that a poll that took one is
  // not counted as idle).
  uint64_t console_keys_taken() const { return console_keys_taken_; }

 private:
  // The console (dos_console_calls.cpp).
  void direct_console_io(cpu::Regs& regs);

  // Drives, the DTA, vectors, clock and process (dos_services.cpp).
  void select_drive(cpu::Regs& regs);
  void current_drive(cpu::Regs& regs);
  void set_dta(cpu::Regs& regs);
  void get_dta(cpu::Regs& regs);
  void set_vector(cpu::Regs& regs);
  void get_vector(cpu::Regs& regs);
  void get_date(cpu::Regs& regs);
  void get_time(cpu::Regs& regs);
  void version(cpu::Regs& regs);
  void break_check(cpu::Regs& regs);
  void free_space(cpu::Regs& regs);
  void switch_character(cpu::Regs& regs);
  [[noreturn]] void exit_process(cpu::Regs& regs);

  // The auxiliary device's control data (dos_device_calls.cpp).
  void device_control(cpu::Regs& regs);

  // Files by handle (dos_file_calls.cpp).
  void create_file(cpu::Regs& regs);
  void open_file(cpu::Regs& regs);
  void close_file(cpu::Regs& regs);
  void read_file(cpu::Regs& regs);
  void write_file(cpu::Regs& regs);
  void seek_file(cpu::Regs& regs);
  void file_date_time(cpu::Regs& regs);
  void open_device(cpu::Regs& regs, const dos::FcbName& name, dos::Access access);
  uint16_t write_to_file(dos::OpenFile& file, const uint8_t* data, uint16_t count,
                         std::optional<dos::DosError>& error);
  void truncate_file(dos::OpenFile& file);

  // Names and directories (dos_directory_calls.cpp).
  void delete_file(cpu::Regs& regs);
  void file_attributes(cpu::Regs& regs);
  void find_first(cpu::Regs& regs);
  void find_next(cpu::Regs& regs);
  void rename_file(cpu::Regs& regs);

  FarMemory& memory_;
  dos::DriveSet drives_;
  char power_on_drive_;
  dos::FileTable files_;
  dos::DirectorySearch searches_;
  std::array<uint8_t, 128> default_dta_{};
  uint8_t* dta_ = nullptr;
  char switch_char_ = '/';
  bool break_check_ = true;
  ConsoleOutput console_output_;
  ConsoleInput console_input_;
  uint8_t pending_scan_code_ = 0;  // second half of an extended key
  uint64_t console_keys_taken_ = 0;
  Clock clock_;
  AuxControl aux_control_;
};

}  // namespace platform
