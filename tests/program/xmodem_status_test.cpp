// The transfer status window: its fields and their cache, the time
// estimate, freezing and thawing, and the "Keep trying?" question.
#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"
#include "machine/machine.h"
#include "platform/consoles/text_screen.h"
#include "rig/rig.h"
#include "xmodem/status_window.h"

namespace {

// The estimate adds the time for the data, a smaller share for the framing and a third of a second
// per 128-byte block, each cut to whole seconds first. 10240 bytes at 1200 give 85 + 4 + 26 = 115,
// where 80 / 3 counts as 26.
TEST(TransferSeconds, EstimatesByModeAndSpeed) {
  struct Case {
    uint16_t rate;
    uint16_t mode;
    int32_t bytes;
    uint16_t seconds;
  };
  const Case cases[] = {
      {1200, 3, 10240, 115},  // 85 + 4, plus 80 blocks / 3
      {1200, 5, 10240, 291},  // Kermit: 255 + 108 / 3
      {300, 3, 128, 4},
      {300, 3, 0, 1},         // never 0
      {9600, 1, 65536, 241},  // 68 + 3, plus 512 blocks / 3
      {38400, 3, 65536, 187}, // 17 + 0 + 170: above 32,767 bit/s the rate stays positive
  };
  for (const Case& c : cases) {
    rig::Rig rig;
    // Starts at a value that no case expects, so a call that did not happen cannot pass.
    uint16_t got = 0;
    rig.run([&] {
      settings.baud_rate = c.rate;
      settings.transfer_mode = c.mode;
      got = transfer_seconds(c.bytes);
    });
    EXPECT_EQ(got, c.seconds) << c.rate << " " << c.mode << " " << c.bytes;
  }
}

constexpr uint8_t kCtrlS = 0x13, kEsc = 0x1B;

// A copy of the three text rows at one moment, so that states from different points of a run can
// be compared after it.
struct Window {
  std::string message, file, numbers;
};

// Skips the three columns at the left edge. The widths are fixed, so expected strings need their
// trailing blanks: 19 characters of message and 55 spaces make 74.
Window window_of(rig::Rig& rig) {
  return {rig.row(1).substr(3, 74), rig.row(2).substr(3, 56), rig.row(3).substr(3, 76)};
}

// A field is written only when its value differs from the one last shown. The test parks the
// cursor elsewhere and repeats the same values: any write would move the cursor or raise the
// screen's version.
TEST(StatusWindow, FieldsAndTheirCache) {
  rig::Rig rig;
  Window first, second;
  uint64_t version_before = 0, version_after = 0;
  int cursor_row = -1, cursor_col = -1;
  rig.run([&] {
    settings.baud_rate = 1200;
    settings.transfer_mode = 3;
    crc_active = 1;
    status_open();
    status_show_mode();
    status_update("B:\\DATA.TXT", 12, 10, 10240, "awaiting data block");
    first = window_of(rig);
    scr_goto(10, 0);
    version_before = rig.machine().screen().version();
    status_update("B:\\DATA.TXT", 12, 10, 10240, "awaiting data block");
    status_update("", 12, 10, 10240, "");
    version_after = rig.machine().screen().version();
    cursor_row = rig.machine().screen().cursor_row();
    cursor_col = rig.machine().screen().cursor_col();
    // Two limits at once: tries below zero are shown as 0, and no bytes left blanks the time
    // instead of showing 0:00.
    status_update("", 13, -3, 0, "");
    second = window_of(rig);
    scr_goto(10, 0);
    version_before = version_after = rig.machine().screen().version();
    // The cache must hold the value as shown, 0, and not the -3 passed before; otherwise this call
    // would draw the field again.
    status_update("", 13, 0, 0, "");
    version_after = rig.machine().screen().version();
  });
  EXPECT_EQ(first.message, "awaiting data block" + std::string(55, ' '));
  EXPECT_EQ(first.file, "File: B:\\DATA.TXT" + std::string(39, ' '));
  // 1:55 is the 115 seconds that the estimate gives for 10240 bytes at 1200.
  EXPECT_EQ(first.numbers,
            "Block: 12      Time Left:  1:55      Tries Left: 10    (XMODEM)  (CRC)      ");
  EXPECT_EQ(cursor_row, 10) << "the same values again write nothing";
  EXPECT_EQ(cursor_col, 0);
  EXPECT_EQ(second.message, first.message) << "an empty message leaves the line";
  EXPECT_EQ(second.file, first.file) << "an empty file name leaves the field";
  EXPECT_EQ(second.numbers,
            "Block: 13      Time Left:            Tries Left: 0     (XMODEM)  (CRC)      ");
  EXPECT_EQ(version_after, version_before) << "tries 0 after -3 shown as 0 writes nothing";
}

// Freezing blanks the numbers but not the labels. Thawing does not redraw by itself: each field
// returns with the next update that changes it.
TEST(StatusWindow, CtrlSFreezesAndAnyKeyThaws) {
  rig::Rig rig;
  Window frozen, while_frozen, thawed, later;
  rig.run([&] {
    settings.baud_rate = 1200;
    // Tries must be left over, or the poll would ask "Keep trying?" as well.
    try_limit = 10;
    tries_used = 0;
    status_open();
    status_update("F.TXT", 5, 10, 10240, "sending data block");
    rig.machine().keyboard().push_key(kCtrlS, 0x1F);
    // Gives the key a tenth of a second to arrive before the poll looks for it.
    delay_10ms(10);
    status_poll();
    frozen = window_of(rig);
    status_update("G.TXT", 6, 9, 10240, "sending data block");
    while_frozen = window_of(rig);
    rig.machine().keyboard().push_key('x', 0x2D);
    delay_10ms(10);
    status_poll();
    // Still 10240 bytes left, as before the freeze, so the block number returns but the time stays
    // blank.
    status_update("", 7, 9, 10240, "sending data block");
    thawed = window_of(rig);
    // Two blocks fewer left, 10240 - 256 = 9984, which makes the time be worked out and drawn
    // again: 113 seconds, or 1:53.
    status_update("", 8, 9, 9984, "sending data block");
    later = window_of(rig);
  });
  EXPECT_EQ(frozen.message.substr(0, 69),
            "Status display frozen, transfer continues: type any key to restart it");
  EXPECT_EQ(frozen.numbers.substr(0, 55),
            "Block:         Time Left:            Tries Left:       ");
  EXPECT_EQ(while_frozen.file.substr(0, 11), "File: G.TXT") << "the file name follows";
  EXPECT_EQ(while_frozen.numbers, frozen.numbers) << "nothing else does";
  EXPECT_EQ(while_frozen.message, frozen.message);
  EXPECT_EQ(thawed.message.substr(0, 19), "sending data block ");
  EXPECT_EQ(thawed.numbers.substr(0, 55),
            "Block: 7       Time Left:            Tries Left: 9     ")
      << "the time waits for the next change of bytes left";
  EXPECT_EQ(later.numbers.substr(0, 55),
            "Block: 8       Time Left:  1:53      Tries Left: 9     ");
}

// A yes sets the used tries back to 0 for a full new round. A no sets them to 11, one past the
// limit of 10, which is how the caller can tell that the user gave up.
TEST(StatusWindow, KeepTryingQuestion) {
  struct Case {
    const char* what;
    bool escape;         // the escape key, or the tries running out
    bool frozen;         // the window frozen when the tries run out
    char answer;
    uint64_t rings;
    uint16_t tries_after;
  };
  const Case cases[] = {
      {"escape, yes", true, false, 'y', 1, 0},
      {"escape, no", true, false, 'n', 1, 11},
      {"tries out, yes", false, false, 'y', 3, 0},
      {"tries out, no", false, false, 'n', 3, 11},
      {"tries out while frozen", false, true, 'n', 3, 11},
  };
  for (const Case& c : cases) {
    rig::Rig rig;
    uint64_t rings = 0;
    uint16_t after = 0;
    bool thawed_first = false;
    std::string question;
    rig.run([&] {
      try_limit = 10;
      // 10 of 10 used makes the poll ask by itself; with 3 used, only the escape key can be the
      // cause.
      tries_used = c.escape ? 3 : 10;
      status_open();
      if (c.frozen) status_window.frozen = 1;
      if (c.escape) rig.machine().keyboard().push_key(kEsc, 0x01);
      delay_10ms(10);
      const uint64_t before = rig.machine().screen().bells();
      // A frozen window has no room for the question, so the first poll thaws it without a ring,
      // and the second one asks.
      if (c.frozen) {
        status_poll();
        thawed_first = status_window.frozen == 0 && rig.machine().screen().bells() == before;
      }
      // Has to be scheduled before the poll, which does not return until it has its answer. Two
      // seconds in, the question is on the screen and can be read just before the key is pressed.
      rig.at(rig.now() + 2, [&] {
        question = rig.row(1).substr(36, 19);
        rig.machine().keyboard().push_key(uint8_t(c.answer), 0);
      });
      status_poll();
      // Counts from before the first poll, so a ring during the thaw would show up here too.
      rings = rig.machine().screen().bells() - before;
      after = tries_used;
    });
    EXPECT_EQ(question, "Keep trying? [y,n] ") << c.what;
    EXPECT_EQ(rings, c.rings) << c.what;
    EXPECT_EQ(after, c.tries_after) << c.what;
    if (c.frozen) {
      EXPECT_TRUE(thawed_first) << "the first poll only thaws";
    }
  }
}

}  // namespace
