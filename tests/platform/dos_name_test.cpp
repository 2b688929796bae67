/*
 * Checks how DOS names are parsed, aliased, matched and shown, and how a path is split into its
 * parts. Names are compared in one form: 11 upper-case characters, 8 for the name and 3 for the
 * extension, padded with blanks and without the dot. Typed names, search patterns and host names
 * each have their own way into that form, with different rules on what is cut and what is refused.
 */
#include "platform/dos/dos_name.h"

#include <gtest/gtest.h>

#include "platform/dos/dos_path.h"

namespace platform::dos {
namespace {

// All 11 characters are returned, blanks included, so wrong padding fails a test. The marker for a
// missing name is shorter and cannot be mistaken for a real one.
std::string fcb_text(const std::optional<FcbName>& name) {
  return name ? std::string(name->chars.data(), name->chars.size()) : "<none>";
}

TEST(DosNameTest, ParsesNamesAsDosDoes) {
  struct Case {
    const char* text;
    const char* fcb;
  } cases[] = {
      {"README.TXT", "README  TXT"},
      {"readme.txt", "README  TXT"},
      {"a", "A          "},
      {"FOO.", "FOO        "},
      {"LONGFILENAME.TEXT", "LONGFILETEX"},  // DOS 3 cuts long parts
      {"$-{}~!.#'@", "$-{}~!  #'@"},
      {"", "<none>"},
      {".TXT", "<none>"},
      {"A.B.C", "<none>"},
      {"FOO BAR", "<none>"},
      {"A+B", "<none>"},
      {"A*B", "<none>"},  // no wildcards outside searches
      {"WHAT?", "<none>"},
      {"N\xE9.TXT", "<none>"},
  };
  for (const Case& c : cases) EXPECT_EQ(fcb_text(parse_name(c.text)), c.fcb) << c.text;
}

// Nothing is cut here: file.text gives no name at all, whereas parse_name shortens a typed
// LONGFILENAME.TEXT.
TEST(DosNameTest, HostNamesMustAlreadyBe83) {
  struct Case {
    const char* host;
    const char* fcb;
  } cases[] = {
      {"notes.txt", "NOTES   TXT"}, {"Mixed.C", "MIXED   C  "}, {"EIGHTCHR.EXT", "EIGHTCHREXT"},
      {"ninechars.txt", "<none>"},  {"file.text", "<none>"},    {"two.dots.c", "<none>"},
      {".hidden", "<none>"},        {"with space", "<none>"},   {"caf\xC3\xA9", "<none>"},
  };
  for (const Case& c : cases) EXPECT_EQ(fcb_text(host_name_as_dos(c.host)), c.fcb) << c.host;
}

TEST(DosNameTest, AliasesOfHostNamesThatAreNot83) {
  struct Case {
    const char* host;
    // The ~ and the number must fit within the 8 characters, so the stem shrinks as the number
    // grows: 1 leaves LONGFI, 10 leaves LONGF, 9999999 leaves nothing, and 10000000 would need 9
    // characters and gives no alias.
    unsigned number;
    const char* fcb;
  } cases[] = {
      {"longfilename.txt", 1, "LONGFI~1TXT"},
      {"My File.txt", 1, "MYFILE~1TXT"},
      {"two.dots.c", 2, "TWODOT~2C  "},       // the dots before the last go
      {"file.text", 1, "FILE~1  TEX"},         // the extension cut to three
      {"a+b=c[1];d,e.html", 1, "ABC1DE~1HTM"},  // characters DOS refuses go
      {"caf\xC3\xA9 au lait.txt", 1, "CAFAUL~1TXT"},
      {"x~y.txt", 3, "X~Y~3   TXT"},
      {"no-extension-here", 1, "NO-EXT~1   "},
      {"name.+x+y", 1, "NAME~1  XY "},
      {"trailing.", 1, "TRAILI~1   "},
      {"longfilename.txt", 10, "LONGF~10TXT"},  // room for the number
      {"longfilename.txt", 9999999, "~9999999TXT"},
      {"longfilename.txt", 10000000, "<none>"},
      {"+++", 1, "~1         "},
      {"a\\..\\..\\etc/passwd", 1, "A~1     ETC"},  // no separator or dot survives
      {"\x1b[2J.txt", 1, "2J~1    TXT"},              // nor a control character
  };
  for (const Case& c : cases) {
    std::optional<FcbName> alias = alias_name(alias_stem(c.host), c.number);
    EXPECT_EQ(fcb_text(alias), c.fcb) << c.host;
    // Every alias is a name that DOS itself accepts and reads back the same.
    if (alias) {
      // Without this round trip, an alias shown by a search might not open when typed back.
      EXPECT_EQ(parse_name(display_name(*alias)), alias) << c.host;
    }
  }
}

TEST(DosNameTest, PatternsMatchWithDosWildcardRules) {
  // A star fills the rest of its part with question marks, and a question mark also matches a
  // blank. The extension C? is thus C, anything, blank: it accepts C and CH but not CPP.
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "ANY.TXT", true},
      {"*.*", "NOEXT", true},
      {"*", "NOEXT", true},
      {"*", "ANY.TXT", false},  // "*" leaves the extension blank
      {"FOO*.C?", "FOOBAR.C", true},
      {"FOO*.C?", "FOOBAR.CH", true},
      {"FOO*.C?", "FOO.CPP", false},
      {"FOO*.C?", "FO.C", false},
      {"?.TXT", "A.TXT", true},
      {"?.TXT", "AB.TXT", false},
      {"A*B.TXT", "AXYZ.TXT", true},  // text after a star is ignored
      {"*.T", "A.T", true},
      {"*.T", "A.TX", false},
      {"readme.txt", "README.TXT", true},
      {"README", "README.TXT", false},
  };
  for (const Case& c : cases) {
    std::optional<FcbName> pattern = parse_pattern(c.pattern);
    std::optional<FcbName> name = parse_name(c.name);
    ASSERT_TRUE(pattern && name) << c.pattern << " " << c.name;
    EXPECT_EQ(pattern_matches(*pattern, *name), c.matches) << c.pattern << " against " << c.name;
  }
}

TEST(DosNameTest, DisplayNamesAndDevices) {
  EXPECT_EQ(display_name(*parse_name("readme.txt")), "README.TXT");
  EXPECT_EQ(display_name(*parse_name("noext")), "NOEXT");
  EXPECT_EQ(display_name(dot_dot_name()), "..");
  EXPECT_TRUE(is_device_name(*parse_name("con")));
  // The extension does not count but the whole name part does, so NUL.TXT is a device while
  // CONFIG.SYS is not, although it starts with CON.
  EXPECT_TRUE(is_device_name(*parse_name("NUL.TXT")));
  EXPECT_TRUE(is_device_name(*parse_name("COM1")));
  EXPECT_FALSE(is_device_name(*parse_name("CONFIG.SYS")));
  EXPECT_FALSE(is_device_name(*parse_name("COM5")));
}

TEST(DosPathTest, SplitsDrivesDirectoriesAndName) {
  // A drive of 0 means none was given. The split works on the text alone: ".." stays among the
  // directories, letter case is kept, doubled separators count as one, and a trailing separator
  // leaves the name empty.
  struct Case {
    const char* text;
    char drive;
    bool from_root;
    std::vector<std::string> directories;
    const char* name;
  } cases[] = {
      {"A:\\DIR\\NAME.EXT", 'A', true, {"DIR"}, "NAME.EXT"},
      {"b:name", 'B', false, {}, "name"},
      {"..\\X", 0, false, {".."}, "X"},
      {"/etc/passwd", 0, true, {"etc"}, "passwd"},
      {"SUB\\", 0, false, {"SUB"}, ""},
      {"A\\\\B", 0, false, {"A"}, "B"},
  };
  for (const Case& c : cases) {
    std::optional<DosPath> path = split_dos_path(c.text);
    ASSERT_TRUE(path) << c.text;
    EXPECT_EQ(path->drive, c.drive) << c.text;
    EXPECT_EQ(path->from_root, c.from_root) << c.text;
    EXPECT_EQ(path->directories, c.directories) << c.text;
    EXPECT_EQ(path->name, c.name) << c.text;
  }
  // A second colon, a drive that is not a letter and a control character each make the whole path
  // invalid.
  EXPECT_FALSE(split_dos_path("A:B:C"));
  EXPECT_FALSE(split_dos_path("1:X"));
  EXPECT_FALSE(split_dos_path("X\tY"));
}

}  // namespace
}  // namespace platform::dos
