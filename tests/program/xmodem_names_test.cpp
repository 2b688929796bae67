// MODEM7 name forms and their parsing (hostile names included), and the
// path operations of the transfer commands.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "program/xmodem_peers.h"
#include "rig/rig.h"
#include "xmodem/modem7_names.h"
#include "xmodem/transfer_paths.h"

namespace {

TEST(Modem7Names, FormOfAName) {
  struct Case {
    const char* name;
    const char* form;
  };
  const Case cases[] = {
      {"FOO.C", "FOO     C  "},   {"foo.c", "FOO     C  "},    {"README", "README     "},
      {"ABCDEFGH.TXT", "ABCDEFGHTXT"}, {".PRO", "        PRO"}, {"A.B", "A       B  "},
      {"", "           "},
  };
  for (const Case& c : cases) {
    char out[12] = {};
    modem7_name_form(c.name, out);
    EXPECT_EQ(std::string(out, 11), c.form) << c.name;
  }
}

TEST(Modem7Names, ParsingAReceivedForm) {
  struct Case {
    std::string form;
    const char* name;
  };
  const Case cases[] = {
      {"AB CD   TXT", "ABCD.TXT"},
      {"README     ", "README."},
      {"foo     c  ", "FOO.C"},
      {"A/B\\C   T T", "A$B$C.T"},        // separators, and the extension stops at a blank
      {std::string("X\x01Y\x7F    ", 8) + "E\x1bZ", "X$Y$.E$Z"},
      {"..      ...", "$$.$$$"},           // no way up a directory
      {"C:EVIL  TXT", "C$EVIL.TXT"},       // nor to another drive
      {std::string("\xC1\xE2      ", 8) + "TXT", "AB.TXT"},  // seven bits
      {"CON        ", "$ON."},             // never a device
      {"AUX     TXT", "$UX.TXT"},
      {"CONSOLE    ", "CONSOLE."},
  };
  for (const Case& c : cases) {
    char out[16] = {};
    rig::Rig rig;
    rig.run([&] { modem7_name_parse(c.form.c_str(), out); });
    EXPECT_STREQ(out, c.name) << c.form;
  }
}

TEST(TransferPaths, PrefixAndWildcard) {
  struct Case {
    const char* name;
    const char* prefix;       // path_prefix of the name
    const char* wildcarded;   // after add_wildcard
  };
  const Case cases[] = {
      {"", "", "*.*"},
      {"B:", "B:", "B:\\*.*"},
      {"SUB", "", "SUB\\*.*"},        // an existing directory
      {"SUB\\", "SUB\\", "SUB\\*.*"},
      {"C:\\SUB\\X.C", "C:\\SUB\\", "C:\\SUB\\X.C"},
      {"*", "", "*"},
      {"*.C", "", "*.C"},
      {"FILE.TXT", "", "FILE.TXT"},   // an existing file
      {"A/B", "", "A/B"},             // the slash is the switch character here
  };
  for (const Case& c : cases) {
    rig::Rig rig;
    std::filesystem::create_directory(std::filesystem::path(rig.drive_dir()) / "SUB");
    xmodem_test::write_file(rig.drive_dir() + "/FILE.TXT", "x");
    char prefix[kSpecificationSize] = {};
    char name[kSpecificationSize] = {};
    int start = -1, added = -1;
    rig.run([&] {
      std::strcpy(name, c.name);
      start = path_prefix(name, prefix);
      added = add_wildcard(name);
    });
    EXPECT_STREQ(prefix, c.prefix) << c.name;
    EXPECT_EQ(start, int(std::strlen(c.prefix))) << c.name;
    EXPECT_STREQ(name, c.wildcarded) << c.name;
    EXPECT_EQ(added, std::strcmp(c.name, c.wildcarded) != 0) << c.name;
  }
}

}  // namespace
