// The escape-console machine layer against the stand-in's memory-mapped
// devices and console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "machine/machine.h"
#include "machine/pc/pc_vectors.h"
#include "platform/consoles/escape_console.h"
#include "platform/chips/pit8253.h"
#include "platform/chips/sio7201.h"
#include "platform/boards/esc_machine.h"
#include "rig/rig.h"

namespace {

constexpr uint8_t kFastConsoleOutput = 0x29, kSerialVector = 0x41, kTimerVector = 0x42;

// Each patch is an offset into the patch area and a 16-bit value. The Rig constructor stores them
// before start_up runs, so they act as settings the program was started with.
rig::Rig esc_rig(std::vector<std::pair<uint16_t, uint16_t>> patches = {}) {
  rig::RigOptions options;
  options.patches = std::move(patches);
  return rig::Rig(options);
}

// What the program writes to the console, caught on its way through
// interrupt 29h to the firmware.
std::string console_bytes;
cpu::FarPtr firmware_console{};
// Chaining on lets the firmware still draw the byte, so a test can check both the bytes and the
// grid. firmware_console must hold the old vector before this routine is installed.
void record_console(cpu::Regs& regs) {
  console_bytes.push_back(char(regs.al()));
  cpu::chain(firmware_console, regs);
}

// Serial interrupts taken, counted on their way to the program's handler.
int serial_interrupts = 0;
cpu::FarPtr program_serial_handler{};
void count_serial_interrupt(cpu::Regs& regs) {
  ++serial_interrupts;
  cpu::chain(program_serial_handler, regs);
}

// Ticks that reach the system's own handler.
int system_ticks = 0;
cpu::FarPtr system_tick_handler{};
void count_system_tick(cpu::Regs& regs) {
  ++system_ticks;
  cpu::chain(system_tick_handler, regs);
}

TEST(EscScreen, GotoWritesEscYWithRowAndColumnOffsetBy32) {
  rig::Rig rig = esc_rig();
  rig.run([&] {
    firmware_console = read_vector(kFastConsoleOutput);
    write_vector(kFastConsoleOutput, cpu::routine_address(record_console));
    console_bytes.clear();
    scr_goto(2, 10);
    scr_clear_eol();
    scr_putc('x');
    write_vector(kFastConsoleOutput, firmware_console);
  });
  // Row 2 + 32 is 0x22 and column 10 + 32 is 0x2A. The 'x' lands in column 10 and moves the cursor
  // on to 11.
  EXPECT_EQ(console_bytes, std::string("\x1bY\x22\x2a\x1bKx"));
  const platform::CellGrid& grid = rig.machine_as<platform::EscMachine>().console().grid();
  EXPECT_EQ(grid.char_at(2, 10), 'x');
  EXPECT_EQ(grid.cursor_row(), 2);
  EXPECT_EQ(grid.cursor_col(), 11);
}

TEST(EscSerial, BaudTableWritesTheCountOfChannelAsClockAndRefusesOtherRates) {
  rig::Rig rig = esc_rig();
  platform::Pit8253& pit = rig.machine_as<platform::EscMachine>().pit();
  rig.run([&] {
    EXPECT_EQ(com_set_baud(1200), 1200);
    // 1,228,800 / 16 / 1200 is exactly 64, but the program loads 65, which gives 1181.5 bit/s and
    // appears as 1182 in the peer's list below.
    EXPECT_EQ(pit.reload(0), 65u) << "65, not 64";
    EXPECT_EQ(pit.mode(0), 3);
    // A refused rate returns 0 and must leave the counter alone: the peer's list has no entry
    // between 1182 and 38400.
    EXPECT_EQ(com_set_baud(3600), 0);
    EXPECT_EQ(com_set_baud(38400), 38400);
    EXPECT_EQ(pit.reload(0), 2u);
    EXPECT_EQ(com_set_baud(300), 300);
    EXPECT_EQ(pit.reload(0), 260u);
  });
  // The line runs at what the count gives: 1,228,800 Hz / 16 / count
  // (start-up set 300, count 260, before the test's rates).
  EXPECT_EQ(rig.peer().speeds, (std::vector<uint32_t>{9600, 295, 1182, 38400, 295}));
}

TEST(EscSerial, SecondChannelTakesCounterOne) {
  // With com_port 1 the calls work on counter 1 and the second peer. 2400 bit/s needs 1,228,800 /
  // 16 / 2400 = 32 there, while counter 0 keeps 8, which is 9600.
  rig::Rig rig = esc_rig({{patch_offset::com_port, 1}});
  platform::EscMachine& machine = rig.machine_as<platform::EscMachine>();
  rig.run([&] {
    EXPECT_EQ(com_set_baud(2400), 2400);
    com_tx('b');
    delay_10ms(2);
  });
  EXPECT_EQ(machine.pit().reload(1), 32u);
  EXPECT_EQ(machine.pit().reload(0), 8u) << "channel A's clock is left alone";
  EXPECT_EQ(rig.peer2().sent, "b");
  EXPECT_TRUE(rig.peer().sent.empty());
}

TEST(EscSerial, IdleTransmitterSendsAtOnceAndTheRestFollowFromTheInterrupt) {
  rig::Rig rig = esc_rig();
  std::vector<double> arrivals;
  rig.peer().on_byte = [&](uint8_t) { arrivals.push_back(rig.now()); };
  double started = 0;
  rig.run([&] {
    com_set_baud(9600);
    // Read inside the body because start_up has run by then, and the counting routine must chain
    // to the program's handler.
    program_serial_handler = read_vector(kSerialVector);
    write_vector(kSerialVector, cpu::routine_address(count_serial_interrupt));
    serial_interrupts = 0;
    started = rig.now();
    for (char c : std::string("ABCDE")) com_tx(uint8_t(c));
    delay_10ms(2);
    write_vector(kSerialVector, program_serial_handler);
  });
  ASSERT_EQ(rig.peer().sent, "ABCDE");
  // Ten bits of 16 clocks at count 8 make 1280 / 1,228,800 s, about 1.04 ms. Equal gaps of that
  // length mean the transmitter was refilled before it ran dry.
  const double character_s = 10.0 * 16 * 8 / 1'228'800;
  EXPECT_NEAR(arrivals[0] - started, character_s, 0.0001) << "the first byte left at once";
  for (size_t i = 1; i < arrivals.size(); ++i) {
    EXPECT_NEAR(arrivals[i] - arrivals[i - 1], character_s, 0.00001) << "back to back, byte " << i;
  }
  EXPECT_GE(serial_interrupts, 3) << "the queue was sent by the transmit interrupt";
}

TEST(EscSerial, BreakAndDtrShareTheRegisterFiveShadow) {
  rig::Rig rig = esc_rig();
  platform::SioChannel& channel = rig.machine_as<platform::EscMachine>().sio().channel(0);
  rig.run([&] {
    // In write register 5, bit 7 is DTR and bit 4 is send break. Setting break and dropping DTR
    // turns 0xEA into 0x7A; the other bits must survive.
    EXPECT_EQ(channel.write_register(5), 0xEA);
    com_break(1);
    com_drop_dtr();
    EXPECT_EQ(channel.write_register(5), 0x7A);
    EXPECT_TRUE(rig.peer().in_break);
    EXPECT_FALSE(rig.peer().dtr);
    // Break ends while DTR is still down, so the calls overlap instead of nesting. Each must
    // change its own bit in the current shadow, not bring back an earlier value.
    com_break(0);
    com_raise_dtr();
    EXPECT_EQ(channel.write_register(5), 0xEA);
  });
  EXPECT_EQ(rig.peer().break_changes, (std::vector<bool>{true, false}));
}

TEST(EscSerial, ReceivedBytesArriveThroughTheInterruptInOrder) {
  rig::Rig rig = esc_rig();
  std::string received;
  rig.run([&] {
    com_set_baud(19200);
    rig.peer().say("hello, world");
    // Twelve characters at 19200 bit/s take about 6.3 ms. com_rx is first called after the wait,
    // so the interrupt has to have stored them meanwhile.
    delay_10ms(2);
    while (com_rx_ready()) received.push_back(char(com_rx()));
  });
  EXPECT_EQ(received, "hello, world");
}

TEST(EscTimer, HundredTicksASecondAndOneInFiftyPassedOn) {
  rig::Rig rig = esc_rig();
  platform::Pit8253& pit = rig.machine_as<platform::EscMachine>().pit();
  double started = 0, ended = 0;
  rig.run([&] {
    // A system tick handler that counts what reaches it, under the hook.
    ticker_remove();
    // The hook is off while the counter goes into the vector, so that ticker_install places the
    // hook above it and passes ticks down to it.
    system_tick_handler = read_vector(kTimerVector);
    write_vector(kTimerVector, cpu::routine_address(count_system_tick));
    ticker_install();
    EXPECT_EQ(pit.reload(2), 1000u);
    system_ticks = 0;
    started = rig.now();
    delay_10ms(100);
    ended = rig.now();
    // Any 100 ticks in a row hold exactly two multiples of 50, so the result does not depend on
    // where the hook's count stood.
    EXPECT_EQ(system_ticks, 2) << "one tick in 50 of the hundred";
    ticker_remove();
    EXPECT_EQ(pit.reload(2), 50000u) << "the system's rate back";
    write_vector(kTimerVector, system_tick_handler);
  });
  // The first tick may come anywhere within its 10 ms period, hence a tolerance of just over one
  // tick.
  EXPECT_NEAR(ended - started, 1.0, 0.011);
}

TEST(EscKeyboard, FunctionKeyOneIsF1AndShowsAsOneInReverseVideo) {
  rig::Rig rig = esc_rig({{patch_offset::command_key, 0xF1}, {patch_offset::baud_rate, 9600}});
  int key = 0;
  rig.run([&] {
    rig.machine_as<platform::EscMachine>().keyboard().push_key(0, 0x3B);  // F1
    while ((key = con_key()) == 0) {
    }
  });
  EXPECT_EQ(key, 0xF1);

  // The first rig is still alive, so this one saves the already patched area. It is destroyed
  // first and puts that back, then the first rig restores the shipped bytes.
  rig::Rig shown = esc_rig({{patch_offset::command_key, 0xF1}, {patch_offset::baud_rate, 9600}});
  shown.key(2.0, 0, 0x3B);  // the command key opens the menu
  shown.type(4.0, "?");
  shown.boot_until([&] { return shown.screen_shows("Command Key is"); }, 60);
  const platform::CellGrid& grid = shown.machine_as<platform::EscMachine>().console().grid();
  int found_row = -1;
  size_t col = 0;
  for (int r = 0; r < grid.rows() && found_row < 0; ++r) {
    // The loop ends on the first match, before col can be overwritten by the next row's search.
    col = shown.row(r).find("Command Key is ");
    if (col != std::string::npos) found_row = r;
  }
  ASSERT_GE(found_row, 0);
  col += std::string("Command Key is ").size();
  EXPECT_EQ(shown.row(found_row).substr(col, 3), " 1 ");
  for (size_t c = col; c < col + 3; ++c) EXPECT_EQ(grid.attr_at(found_row, int(c)), 0x70) << c;
  EXPECT_EQ(grid.attr_at(found_row, int(col + 3)), 0x07) << "reverse video ends with the name";
}

}  // namespace
