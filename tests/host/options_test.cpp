/*
 * Checks how command-line arguments become a HostOptions, and how bad ones are refused. The
 * command lines all go through parse(), which builds an argv and hands it to parse_options with a
 * fixed working directory. Accepted lines are paired with a check on the resulting options,
 * refused ones with a piece of the OptionError text. Size parsing, the usage text and the version
 * text are tested directly. The tests share no state; those that name drives make their own
 * temporary directory.
 */
#include "host/run/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/version.h"
#include "temp_dir.h"

namespace host {
namespace {

using platform::ClockMode;

// Puts a program name in argv[0], so that the first real argument is argv[1]. The pointers refer
// to the strings in args, which outlive the call. No null pointer ends the array, so argc alone
// marks its end.
HostOptions parse(const std::vector<std::string>& args, const std::string& cwd = "/work") {
  std::vector<const char*> argv = {"corvane_pc"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return parse_options(int(argv.size()), argv.data(), cwd);
}

TEST(Options, Defaults) {
  const HostOptions o = parse({});
  EXPECT_EQ(o.com[0], "");
  EXPECT_EQ(o.com[1], "");
  // Asserted, not just expected: the lines below index drives[0], which an empty list does not
  // have.
  ASSERT_EQ(o.drives.size(), 1u);
  EXPECT_EQ(o.drives[0].letter, 'C');
  EXPECT_EQ(o.drives[0].host_dir, "/work");
  // Zero stands for no size given. It cannot be mistaken for a requested size, because an explicit
  // ",0" is refused as a bad size.
  EXPECT_EQ(o.drives[0].size_bytes, 0u);
  EXPECT_EQ(o.clock, ClockMode::real);
  EXPECT_FALSE(o.memory_bytes.has_value());
  EXPECT_EQ(o.term, "") << "the program's own terminal";
  EXPECT_EQ(o.lc_all, "C");
  EXPECT_FALSE(o.headless);
  EXPECT_EQ(o.host_key, HostKey::F12);
  EXPECT_FALSE(o.line_noise.has_value()) << "clean lines";
  EXPECT_EQ(o.command_tail, "");
}

// The check is a std::function rather than a plain function pointer, so that a lambda can capture
// the temporary directory's path.
struct GoodCase {
  std::vector<std::string> args;
  std::function<void(const HostOptions&)> check;
};

// The drive cases need a directory that exists, as a missing one is refused. The --help and
// --version pairs show that either lifts the rule that --headless must come with --keys.
TEST(Options, GoodCommandLines) {
  host_test::TempDir dir;
  const std::string d = dir.path();
  const GoodCase cases[] = {
      {{"/2"}, [](const HostOptions& o) { EXPECT_EQ(o.command_tail, "/2"); }},
      {{"/3", "--clock=fast", "x/2"},
       [](const HostOptions& o) {
         // Arguments that are no options are joined with one blank, in order, even when an option
         // stood between them.
         EXPECT_EQ(o.command_tail, "/3 x/2");
         EXPECT_EQ(o.clock, ClockMode::fast);
       }},
      {{"--", "--com1=loop", "/1"},
       [](const HostOptions& o) {
         // After "--" nothing is read as an option, so --com1=loop goes into the tail and com[0]
         // keeps its default.
         EXPECT_EQ(o.command_tail, "--com1=loop /1");
         EXPECT_EQ(o.com[0], "");
       }},
      {{"--com1=exec:sx -k file.bin", "--com2=tcp:localhost:23"},
       [](const HostOptions& o) {
         // The value is everything after the first "=", blanks included, since the whole text is
         // one argv element.
         EXPECT_EQ(o.com[0], "exec:sx -k file.bin");
         EXPECT_EQ(o.com[1], "tcp:localhost:23");
       }},
      {{"--com1-stderr=/tmp/a", "--com2-stderr=/tmp/b"},
       [](const HostOptions& o) {
         EXPECT_EQ(o.com_stderr[0], "/tmp/a");
         EXPECT_EQ(o.com_stderr[1], "/tmp/b");
       }},
      {{"--drive=a:" + d + ",360K"},
       [d](const HostOptions& o) {
         // The default C: stays first and A: is added after it. A failed ASSERT leaves only this
         // lambda, so the remaining cases still run.
         ASSERT_EQ(o.drives.size(), 2u);
         EXPECT_EQ(o.drives[0].letter, 'C');
         // The letter was given in lower case and is stored in upper case.
         EXPECT_EQ(o.drives[1].letter, 'A');
         EXPECT_EQ(o.drives[1].host_dir, d);
         EXPECT_EQ(o.drives[1].size_bytes, 360u * 1024);
       }},
      {{"--drive=C:" + d + ",10M"},
       [d](const HostOptions& o) {
         // Naming C: replaces the default drive instead of adding a second one with the same
         // letter.
         ASSERT_EQ(o.drives.size(), 1u);
         EXPECT_EQ(o.drives[0].host_dir, d);
         EXPECT_EQ(o.drives[0].size_bytes, 10u * 1024 * 1024);
       }},
      {{"--drive=D:" + d + ",1200000"},
       [](const HostOptions& o) { EXPECT_EQ(o.drives[1].size_bytes, 1200000u); }},
      {{"--drive=D:" + d},
       [](const HostOptions& o) { EXPECT_EQ(o.drives[1].size_bytes, 0u); }},
      {{"--memory=4000"}, [](const HostOptions& o) { EXPECT_EQ(o.memory_bytes, 4000u); }},
      {{"--memory=64K"}, [](const HostOptions& o) { EXPECT_EQ(o.memory_bytes, 65536u); }},
      {{"--term=vt100"}, [](const HostOptions& o) { EXPECT_EQ(o.term, "vt100"); }},
      {{"--locale=C.UTF-8"}, [](const HostOptions& o) { EXPECT_EQ(o.lc_all, "C.UTF-8"); }},
      {{"--locale=inherit"}, [](const HostOptions& o) { EXPECT_EQ(o.lc_all, ""); }},
      {{"--headless", "--keys=k.txt", "--dump=out.txt"},
       [](const HostOptions& o) {
         // --headless and --keys appear together because either one alone is refused; --dump has
         // no such partner, as the next case shows.
         EXPECT_TRUE(o.headless);
         EXPECT_EQ(o.keys_file, "k.txt");
         EXPECT_EQ(o.dump_file, "out.txt");
       }},
      {{"--dump=screen.txt"}, [](const HostOptions& o) { EXPECT_EQ(o.dump_file, "screen.txt"); }},
      {{"--host-key=F11"}, [](const HostOptions& o) { EXPECT_EQ(o.host_key, HostKey::F11); }},
      {{"--line-noise=1/500,42"},
       [](const HostOptions& o) {
         ASSERT_TRUE(o.line_noise.has_value());
         // The rate may be written as a fraction: 1/500 is 0.002. The number after the comma is
         // the seed.
         EXPECT_DOUBLE_EQ(o.line_noise->rate, 0.002);
         EXPECT_EQ(o.line_noise->seed, 42u);
       }},
      {{"--line-noise=0.01", "--com2-line-noise=1/5,3"},
       [](const HostOptions& o) {
         ASSERT_TRUE(o.line_noise.has_value());
         // The general rate is not copied into the single lines: COM1 stays unset here, while COM2
         // holds its own 1/5 = 0.2.
         EXPECT_FALSE(o.com_noise[0].has_value());
         ASSERT_TRUE(o.com_noise[1].has_value());
         EXPECT_DOUBLE_EQ(o.com_noise[1]->rate, 0.2);
         EXPECT_EQ(o.com_noise[1]->seed, 3u);
       }},
      {{"--help"}, [](const HostOptions& o) { EXPECT_TRUE(o.help); }},
      {{"--help", "--headless"}, [](const HostOptions& o) { EXPECT_TRUE(o.help); }},
      {{"--version"}, [](const HostOptions& o) { EXPECT_TRUE(o.version); }},
      {{"--version", "--headless"},
       [](const HostOptions& o) { EXPECT_TRUE(o.version); }},
  };
  for (const GoodCase& c : cases) {
    // The checks sit in lambdas shared by one loop, so without this trace a failure would not tell
    // which command line it belongs to.
    SCOPED_TRACE(testing::PrintToString(c.args));
    c.check(parse(c.args));
  }
}

// Only a fragment of the message is compared, so the rest of the wording can change without
// touching the table.
struct BadCase {
  std::vector<std::string> args;
  const char* message_part;
};

TEST(Options, BadCommandLinesSayWhatIsWrong) {
  host_test::TempDir dir;
  const std::string d = dir.path();
  // An ordinary file, so that a path which exists but is no directory is refused too.
  const std::string file = dir.file("plain");
  { std::ofstream(file) << "x"; }
  // Several cases fix a finer point. "-x" is passed over and the message names --verbose. D: and
  // d: count as the same drive. A bare --clock lists its choices instead of only asking for a
  // value. 64K of memory is accepted above, but 1M is refused.
  const BadCase cases[] = {
      {{"--colour"}, "unknown option --colour"},
      {{"-x", "--verbose"}, "unknown option --verbose"},
      {{"--com1"}, "--com1 needs a value"},
      {{"--com1="}, "--com1 needs a value"},
      {{"--clock=slow"}, "--clock wants real|fast"},
      {{"--clock"}, "--clock wants real|fast"},
      {{"--pace=off"}, "unknown option --pace"},
      {{"--host-key=F1"}, "--host-key wants F11|F12"},
      {{"--memory=lots"}, "--memory"},
      {{"--memory=0"}, "--memory"},
      {{"--memory=1M"}, "--memory"},
      {{"--drive=" + d}, "L:DIR"},
      {{"--drive=1:" + d}, "L:DIR"},
      {{"--drive=D:/no/such/dir"}, "is not a directory"},
      {{"--drive=D:" + file}, "is not a directory"},
      {{"--drive=D:" + d + ",big"}, "bad size"},
      {{"--drive=D:" + d + ",0"}, "bad size"},
      {{"--drive=D:" + d + ",12Q"}, "bad size"},
      {{"--drive=D:" + d, "--drive=d:" + d}, "given twice"},
      {{"--drive=D:,360K"}, "needs a directory"},
      {{"--headless"}, "--keys"},
      {{"--keys=k.txt"}, "--headless"},
      {{"--headless=yes", "--keys=k"}, "takes no value"},
      {{"--version=1"}, "takes no value"},
      {{"--line-noise"}, "--line-noise needs a value"},
      {{"--line-noise=0.5,"}, "--line-noise wants RATE[,SEED]"},
      {{"--line-noise=1/1000", "--line-noise=0"}, "--line-noise given twice"},
      {{"--com1-line-noise=x"}, "--com1-line-noise wants RATE[,SEED]"},
      // A setting given twice: neither is silently dropped.
      {{"--com1=loop", "--com1=exec:sh"}, "--com1 given twice"},
      {{"--com2=loop", "/2", "--com2=loop"}, "--com2 given twice"},
      {{"--com1-stderr=a", "--com1-stderr=b"}, "--com1-stderr given twice"},
      {{"--clock=fast", "--clock=real"}, "--clock given twice"},
      {{"--memory=4K", "--memory=8K"}, "--memory given twice"},
      {{"--host-key=F11", "--host-key=F12"}, "--host-key given twice"},
      {{"--headless", "--headless", "--keys=k"}, "--headless given twice"},
      {{"--keys=a", "--keys=b", "--headless"}, "--keys given twice"},
      {{"--dump=a", "--dump=b"}, "--dump given twice"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    try {
      parse(c.args);
      // Reached only when parse() returned normally. It records the failure without leaving the
      // test, so the later cases still run; an exception of another type would end the test.
      ADD_FAILURE() << "accepted";
    } catch (const OptionError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
      // The message must hold no line break at all, not even at its end.
      EXPECT_EQ(message.find('\n'), std::string::npos) << "one line: " << message;
    }
  }
}

TEST(Options, Sizes) {
  // K multiplies by 1024 and M by 1024 * 1024: 360K is 368640 and 10M is 10485760. The twenty
  // nines exceed the largest uint64_t, 18446744073709551615, and must give no value rather than a
  // wrapped one. Zero, signs, fractions and longer suffixes give none either.
  const std::pair<const char*, std::optional<uint64_t>> cases[] = {
      {"360K", 368640}, {"360k", 368640}, {"10M", 10485760}, {"1200000", 1200000},
      {"1", 1},         {"", std::nullopt}, {"K", std::nullopt}, {"0", std::nullopt},
      {"-5", std::nullopt}, {"5KB", std::nullopt}, {"1.5M", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_size(text), expected) << text;
}

TEST(Options, UsageNamesEveryOption) {
  const std::string usage = usage_text("corvane_bios", "a BIOS serial machine stand-in");
  // rfind with position 0 can match only at the start, so this tests for a prefix and not for the
  // text somewhere inside.
  EXPECT_EQ(usage.rfind("Usage: corvane_bios [OPTION]", 0), 0u);
  // The machine text is inserted as it stands after "on ", so the caller supplies the article.
  EXPECT_NE(usage.find("Runs Corvane on a BIOS serial machine stand-in"), std::string::npos);
  // Options that take a value are searched with their "=", so the usage must show the form in
  // which the value is written.
  for (const char* option : {"--com1=", "--com2=", "--com1-stderr=", "--com2-stderr=", "--drive=",
                             "--clock=", "--memory=", "--term=", "--locale=",
                             "--headless", "--keys=", "--dump=", "--host-key=", "--help",
                             "--version"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  // Received bytes always keep to the line speed: there is no option for it.
  EXPECT_EQ(usage.find("--pace"), std::string::npos);
}

TEST(Options, VersionNamesTheBuildTheProductAndItsVersion) {
  // Compared as a whole: the two blanks before the "v" and the closing newline belong to the
  // expected text.
  EXPECT_EQ(version_text("corvane_pc"), std::string("corvane_pc: ") + kProductName + "  v" + kVersion + "\n");
}

}  // namespace
}  // namespace host
