// The ANSI-console machine layer against the stand-in: the console's
// sequences, DOS direct console input, the BIOS serial port and the DTR
// controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "machine/machine.h"
#include "machine/pc/pc_vectors.h"
#include "platform/cpu/cpu_api.h"
#include "platform/chips/peripheral_controller.h"
#include "platform/chips/uart8250.h"
#include "platform/boards/ansi_machine.h"
#include "rig/rig.h"

namespace {

// The rig holds a general machine; this gives the tests the ANSI machine's own screen and
// controller.
platform::AnsiMachine& ansi(rig::Rig& rig) { return rig.machine_as<platform::AnsiMachine>(); }

// What the program writes through interrupt 29h, seen by a hook in front
// of the console.
std::string console_bytes;
cpu::FarPtr console_output{};
// Keeps a copy of the character in AL, then chains to the saved handler, so the console still acts
// on each byte while it is recorded.
void record_console_byte(cpu::Regs& regs) {
  console_bytes.push_back(char(regs.al()));
  cpu::chain(console_output, regs);
}
// The old vector is read before it is replaced, since the hook chains to it. The caller must write
// console_output back before the next call; otherwise the hook would be saved as its own successor
// and chain to itself for ever.
void start_recording() {
  console_bytes.clear();
  console_output = read_vector(0x29);
  write_vector(0x29, cpu::routine_address(record_console_byte));
}

TEST(AnsiScreen, OperationsAreAnsiSequencesThroughFastConsoleOutput) {
  struct Case {
    void (*operation)();
    std::string bytes;
  };
  // Rows and columns count from 0 in the program and from 1 in the sequences, so scr_goto(24, 78)
  // gives 25;79.
  const Case cases[] = {
      {[] { scr_goto(24, 78); }, "\x1b[25;79f"},
      {[] { scr_goto(2, 10); }, "\x1b[3;11f"},
      {[] { scr_goto(0, 0); }, "\x1b[1;1f"},
      {[] { scr_clear_eol(); }, "\x1b[0K"},
      {[] { scr_insert_line(); }, "\x1b[1L"},
      {[] { scr_delete_line(); }, "\x1b[1M"},
      {[] { scr_putc('A'); }, "A"},
      {[] { scr_init(); }, "\x1b[7h"},
      {[] { settings.com_port = 1; com_open(); }, "\x1b[0>"},
      {[] { settings.com_port = 0; com_open(); }, "\x1b[0<"},
  };
  rig::Rig rig;
  rig.run([&] {
    for (const Case& c : cases) {
      start_recording();
      c.operation();
      // Taken out before the comparison, so that each case records its own operation only.
      write_vector(0x29, console_output);
      EXPECT_EQ(console_bytes, c.bytes);
    }
    EXPECT_EQ(screen_geometry.columns, 79);
    EXPECT_EQ(screen_geometry.rows, 25);
    EXPECT_EQ(screen_geometry.last_row, 24);
  });
  // The recorded bytes also reached the console, so its state shows the operations' combined
  // effect.
  EXPECT_TRUE(ansi(rig).screen().wrap());
  EXPECT_EQ(ansi(rig).screen().cursor_row(), 0);
  EXPECT_EQ(ansi(rig).screen().cursor_col(), 1);  // after the 'A' at home
}

TEST(AnsiScreen, TheProgramNeverWritesTheLastColumn) {
  rig::Rig rig;
  std::string line(100, 'x');
  // At ten bits a character, 100 characters end near 4.3 s, well before the run's 6 s are over.
  rig.say(1.0, line);  // 3.3 s at 300 bit/s
  rig.boot(6.0);
  // The program wraps at its 79 columns; the console's 80th stays blank.
  int rows_with_x = 0;
  for (int r = 0; r < 25; ++r) {
    const std::string text = rig.row(r);
    if (text.find('x') != std::string::npos) ++rows_with_x;
    EXPECT_EQ(text[79], ' ') << r;
  }
  // 79 characters fill one row and the other 21 go on the next.
  EXPECT_EQ(rows_with_x, 2);
}

TEST(AnsiKeyboard, ExtendedKeysComeAsZeroThenTheScanCode) {
  rig::Rig rig;
  rig.key(0.5, 0, 0x3B);  // F1
  rig.key(0.5, 'a', 0x1E);
  std::vector<int> reads;
  int f1 = 0;
  rig.run([&] {
    // One second, so both keys typed at 0.5 s are waiting before the first read.
    delay_10ms(100);
    for (int i = 0; i < 4; ++i) reads.push_back(kbd_read());
    rig.key(rig.now(), 0, 0x3B);
    delay_10ms(10);
    f1 = con_key();
  });
  // An extended key takes two reads, 0 and then its scan code; -1 means no key is waiting.
  EXPECT_EQ(reads, (std::vector<int>{0, 0x3B, 'a', -1}));
  // con_key gives the same key as one value, the scan code with the top bit set: 0x3B + 0x80 =
  // 0xBB.
  EXPECT_EQ(f1, 0xBB);
}

TEST(AnsiSerial, RatesOfTheBiosTableOnly) {
  rig::Rig rig;
  rig.run([&] {
    for (uint16_t rate : {300, 1200, 2400, 9600}) {
      EXPECT_EQ(com_set_baud(rate), rate);
      EXPECT_EQ(rig.uart(0).bits_per_second(), rate);
    }
    for (uint16_t rate : {600, 4800, 19200, 38400, 110}) {
      EXPECT_EQ(com_set_baud(rate), 0) << rate;
      // A refused rate returns 0 and leaves the line at 9600, the last rate the loop above set, so
      // the order of the two loops matters.
      EXPECT_EQ(rig.uart(0).bits_per_second(), 9600u) << rate;
    }
  });
}

TEST(AnsiSerial, OpeningSelectsThePortOnTheConsole) {
  for (const char* tail : {"", "/2"}) {
    rig::RigOptions options;
    options.command_tail = tail;
    rig::Rig rig(options);
    // The empty body is enough: start-up itself opens the port and sets its speed.
    rig.run([] {});
    const int port = tail[0] == '\0' ? 0 : 1;
    EXPECT_EQ(ansi(rig).controller().selected_port(), port) << tail;
    rig::ScriptedPeer& peer = port == 0 ? rig.peer() : rig.peer2();
    EXPECT_TRUE(peer.dtr) << tail;
    EXPECT_EQ(peer.speeds.back(), 300u) << tail;
  }
}

TEST(AnsiSerial, HangUpSendsCrThenDropsDtrThroughTheControllerForASecond) {
  rig::Rig rig;
  double cr_at = 0, dtr_low = 0, dtr_high = 0;
  std::vector<uint16_t> speeds_seen;
  rig.peer().on_byte = [&](uint8_t byte) { if (byte == '\r') cr_at = rig.now(); };
  // Start-up raises DTR too, but the raise that ends the hang-up comes later and overwrites that
  // time.
  rig.peer().on_dtr = [&](bool raised) { (raised ? dtr_high : dtr_low) = rig.now(); };
  double started = 0;
  bool interrupts_back = false;
  rig.run([&] {
    settings.baud_rate = 9600;
    com_set_baud(9600);
    started = rig.now();
    hang_up();
    // 0x0200 is the processor's interrupt flag.
    interrupts_back = (cpu::save_flags() & 0x0200) != 0;
  });
  EXPECT_TRUE(interrupts_back);
  EXPECT_GT(cr_at, started);
  // CR, then 10 ms (one tick at most), then the command bytes.
  EXPECT_GT(dtr_low, cr_at);
  EXPECT_LT(dtr_low - started, 0.056 + 0.01);
  // The margin of 0.056 s is just over one timer tick, about 55 ms.
  EXPECT_NEAR(dtr_high - dtr_low, 1.0, 0.056);
  EXPECT_EQ(rig.peer().dtr_changes, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(rig.uart(0).bits_per_second(), 9600u);
  EXPECT_EQ(rig.peer().break_changes, std::vector<bool>{});
}

TEST(AnsiSerial, AControllerThatStaysBusyLeavesDtrUpAndTheProgramGoingOn) {
  rig::Rig rig;
  bool interrupts_back = false;
  double took = 0;
  rig.run([&] {
    ansi(rig).controller().set_stuck(true);
    const double started = rig.now();
    com_drop_dtr();
    took = rig.now() - started;
    interrupts_back = (cpu::save_flags() & 0x0200) != 0;
    delay_10ms(10);  // the timer ticks again
  });
  EXPECT_TRUE(interrupts_back);
  EXPECT_LT(took, 1.0);
  // The single entry is the raise at start-up; the drop never reached the line.
  EXPECT_EQ(rig.peer().dtr_changes, std::vector<bool>{true});
}

TEST(AnsiSerial, LineBreakSendsNothing) {
  rig::Rig rig;
  rig.run([&] {
    com_set_baud(9600);
    send_break();
  });
  // Neither a break condition nor any byte in its place may reach the peer.
  EXPECT_TRUE(rig.peer().break_changes.empty());
  EXPECT_EQ(rig.peer().sent, "");
}

}  // namespace
