// The Rainbow machine layer against the stand-in's console, DOS's
// communications driver and the 60 Hz tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/prompt.h"
#include "core/settings.h"
#include "machine/machine.h"
#include "machine/pc/pc_vectors.h"
#include "platform/consoles/vt100_console.h"
#include "platform/boards/rainbow_machine.h"
#include "rig/rig.h"

namespace {

// The tests call the program's screen, serial and timer routines inside a rig's run and compare
// what reaches the emulated console, DOS and the line. Several of them put a recording hook on an
// interrupt vector: the hook notes what it needs, chains to the saved handler so the call still
// takes effect, and is removed before the body ends. The recorded bytes, speed codes and tick
// counts live in file-level variables, so a test clears them before it measures.
constexpr uint8_t kFirmware = 0x18, kDos = 0x21, kTimerVector = 0x64;

rig::Rig dec_rig(bool dos_without_aux_control = false) {
  rig::RigOptions options;
  options.dos_without_aux_control = dos_without_aux_control;
  return rig::Rig(options);
}

// What the program writes through the firmware console call.
std::string console_bytes;
cpu::FarPtr firmware_console{};
void record_console(cpu::Regs& regs) {
  // Calls with another value in DI pass through unrecorded, which keeps the byte string to the
  // calls the tests compare.
  if (regs.di == 0) console_bytes.push_back(char(regs.al()));
  cpu::chain(firmware_console, regs);
}

// The speed codes of the line parameter calls the program makes to DOS.
std::vector<int> speed_codes;
cpu::FarPtr dos_entry{};
// The request is recognised before chaining, because the call may change the registers, but the
// block is read afterwards, when its status byte has been filled in.
void record_speed_codes(cpu::Regs& regs) {
  const auto* block = static_cast<const uint8_t*>(regs.ds_dx);
  // AH 0x44 is DOS's device control call; the length of 21 and the leading 0 pick out the line
  // parameter block from its other uses.
  const bool line_parameters = regs.ah() == 0x44 && regs.cx == 21 && block && block[0] == 0;
  cpu::chain(dos_entry, regs);
  if (line_parameters) {
    EXPECT_EQ(block[9], block[10]) << "both directions alike";
    EXPECT_EQ(block[1], 0xFF) << "carried out";
    speed_codes.push_back(block[9]);
  }
}

int ticks = 0;
cpu::FarPtr tick_handler{};
void count_tick(cpu::Regs& regs) {
  ++ticks;
  cpu::chain(tick_handler, regs);
}

// Runs the body between hooking and restoring the vector, so only its own output is kept. Call it
// inside rig.run and read console_bytes afterwards; the next use clears them.
template <typename Body>
void with_console_recorded(Body body) {
  firmware_console = read_vector(kFirmware);
  write_vector(kFirmware, cpu::routine_address(record_console));
  console_bytes.clear();
  body();
  write_vector(kFirmware, firmware_console);
}

TEST(DecScreen, SequencesOfGotoEraseAndLines) {
  rig::Rig rig = dec_rig();
  rig.run([&] {
    with_console_recorded([] {
      scr_goto(0, 0);
      scr_goto(9, 79);
      scr_clear_eol();
      scr_insert_line();
      scr_delete_line();
    });
  });
  EXPECT_EQ(console_bytes, "\x1b[1;1f\x1b[10;80f\x1b[0K\x1b[1L\x1b[1M");
}

TEST(DecScreen, FrameIsDrawnInSpecialGraphicsAndShowsLineCharacters) {
  rig::Rig rig = dec_rig();
  rig.run([&] { with_console_recorded([] { draw_box(5, 2, 8, 12); }); });
  // ESC < selects ANSI mode, ESC ) 0 makes the special graphics set G1, and SO (0x0E) switches to
  // it.
  const std::string begin = "\x1b<\x1b)0\x0e";
  ASSERT_EQ(console_bytes.substr(0, begin.size()), begin);
  EXPECT_EQ(console_bytes.back(), '\x0f') << "SI after the frame";
  // Leaves out the opening sequence and the final SI, so an early return to the text set anywhere
  // within the frame is caught.
  for (char c : console_bytes.substr(begin.size(), console_bytes.size() - begin.size() - 1)) {
    EXPECT_NE(c, '\x0f') << "the whole frame in the graphics set";
  }
  const platform::CellGrid& grid = rig.machine_as<platform::RainbowMachine>().console().grid();
  EXPECT_EQ(grid.char_at(5, 2), 0xDA);   // ┌
  EXPECT_EQ(grid.char_at(5, 3), 0xC4);   // ─
  EXPECT_EQ(grid.char_at(5, 12), 0xBF);  // ┐
  EXPECT_EQ(grid.char_at(6, 2), 0xB3);   // │
  EXPECT_EQ(grid.char_at(8, 2), 0xC0);   // └
  EXPECT_EQ(grid.char_at(8, 12), 0xD9);  // ┘
}

TEST(DecSerial, SpeedCodesAndRefusedRates) {
  rig::Rig rig = dec_rig();
  rig.run([&] {
    dos_entry = read_vector(kDos);
    write_vector(kDos, cpu::routine_address(record_speed_codes));
    speed_codes.clear();
    EXPECT_EQ(com_set_baud(1800), 1800);
    EXPECT_EQ(com_set_baud(38400), 0);
    EXPECT_EQ(com_set_baud(110), 110);
    write_vector(kDos, dos_entry);
  });
  // Only two codes, 10 for 1800 and 3 for 110: the refused 38400 never gets as far as a line
  // parameter call.
  EXPECT_EQ(speed_codes, (std::vector<int>{10, 3}));
  EXPECT_EQ(rig.peer().speeds, (std::vector<uint32_t>{300, 1800, 110}));
}

TEST(DecSerial, BytesBothWaysAndDtrOnTheLatch) {
  rig::Rig rig = dec_rig();
  std::string received;
  rig.run([&] {
    com_set_baud(9600);
    rig.peer().say("from the host");
    for (char c : std::string("to the host")) com_tx(uint8_t(c));
    // Thirteen characters at 9600 bit/s take about 14 ms, so 50 ms lets the whole text arrive
    // before the receive loop stops at the first empty poll.
    delay_10ms(5);
    while (com_rx_ready()) received.push_back(char(com_rx()));
    hang_up();
  });
  EXPECT_EQ(received, "from the host");
  // The trailing CR comes from hang_up, which sends it before dropping DTR.
  EXPECT_EQ(rig.peer().sent, "to the host\r");
  EXPECT_EQ(rig.peer().dtr_changes, (std::vector<bool>{true, false, true}));
}

// Waiting for the transmitter through the driver's status call idles the
// machine: on the fast clock a call costs a microsecond, so spinning
// through the second that 30 characters take at 300 bit/s would make about
// a million calls; idling makes 64 an event.
TEST(DecSerial, SendingAtThreeHundredWaitsForTheTransmitterWithoutSpinning) {
  rig::Rig rig = dec_rig();
  const std::string text(30, 'x');
  int64_t calls = 0;
  double started = 0, ended = 0;
  rig.run([&] {
    com_set_baud(300);
    started = rig.now();
    rig.machine_as<platform::Machine>().on_each_platform_call([&calls] { ++calls; });
    for (char c : text) com_tx(uint8_t(c));
    rig.machine_as<platform::Machine>().on_each_platform_call(nullptr);
    ended = rig.now();
    delay_10ms(10);  // the last two go out of the holding and shift registers
  });
  // The last character is taken when all but two are out.
  EXPECT_GE(ended - started, 28 / 30.0) << "the characters took their time";
  EXPECT_LT(double(calls) / (ended - started), 100'000) << "it spun instead of idling";
  EXPECT_EQ(rig.peer().sent, text);
}

TEST(DecSerial, SendBreakWaitsHalfASecondWithoutABreak) {
  rig::Rig rig = dec_rig();
  double started = 0, ended = 0;
  rig.run([&] {
    started = rig.now();
    send_break();
    ended = rig.now();
  });
  EXPECT_TRUE(rig.peer().break_changes.empty());
  // 32 ticks of 16 ms reach 500; they come 60 a second, and the first may
  // come at once or one tick later.
  EXPECT_GE(ended - started, 31 / 60.0);
  EXPECT_LE(ended - started, 33 / 60.0);
}

// Each tick counts as 16 ms, so 62 ticks give 992, short of the 1000 asked for, and the 63rd ends
// the wait.
TEST(DecTimer, HundredUnitsOfDelayEndAfterSixtyThreeTicks) {
  rig::Rig rig = dec_rig();
  rig.run([&] {
    tick_handler = read_vector(kTimerVector);
    write_vector(kTimerVector, cpu::routine_address(count_tick));
    delay_10ms(1);  // start on a tick
    ticks = 0;
    delay_10ms(100);
    EXPECT_EQ(ticks, 63) << "63 ticks of 16 ms: 1008";
    write_vector(kTimerVector, tick_handler);
  });
}

TEST(DecStartUp, DosWithoutTheControlCallEndsTheProgramWithCode1) {
  rig::Rig rig = dec_rig(true);
  EXPECT_EQ(rig.boot(30), 1);
  // Written where the banner left the cursor, so it runs on over a row end.
  std::string screen;
  // Rows are joined with nothing between them, so a message split at a row end is still found as
  // one string.
  for (int r = 0; r < 24; ++r) screen += rig.row(r);
  EXPECT_NE(screen.find("Requires MS-DOS version 2.05 or later ... sorry."), std::string::npos);
}

}  // namespace
