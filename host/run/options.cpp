/*
 * Turns the command line into a HostOptions and supplies the texts for help and version.
 * parse_options() sorts the arguments: those starting with -- go to Parser::option(), the others
 * to the DOS command tail. Parser checks each value as it comes, but rules that involve several
 * options wait for finish(), because options may come in any order. The first problem found is
 * thrown as an OptionError, so a caller gets either complete options or none.
 */
#include "host/run/options.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

#include "core/version.h"

namespace host {
namespace {

using platform::DriveMapping;

// The largest memory a PC program could have been left: 640K less DOS.
constexpr uint64_t kMaxMemoryBytes = 640 * 1024;

// stat() follows symbolic links, so a link to a directory counts as one; a path that cannot be
// examined counts as no directory.
bool is_directory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// a:floppy,360K becomes letter A, directory floppy and 368640 bytes. The letter is made upper case
// here, and the duplicate check in add_drive() and the search for C in finish() both depend on
// that.
DriveMapping parse_drive(const std::string& value) {
  // L:DIR[,SIZE]
  if (value.size() < 3 || !std::isalpha(uint8_t(value[0])) || value[1] != ':') {
    throw OptionError("--drive wants L:DIR[,SIZE], not '" + value + "'");
  }
  DriveMapping drive;
  drive.letter = char(std::toupper(uint8_t(value[0])));
  std::string dir = value.substr(2);
  // The last comma starts the size, so a directory with a comma in its name needs a size after it:
  // C:a,b is refused because b is no size, while C:a,b,10M maps the directory a,b.
  const size_t comma = dir.rfind(',');
  if (comma != std::string::npos) {
    const std::string size_text = dir.substr(comma + 1);
    const auto size = parse_size(size_text);
    if (!size) throw OptionError("--drive: bad size '" + size_text + "' (like 360K, 10M, 1200000)");
    drive.size_bytes = *size;
    dir.erase(comma);
  }
  // The length check above lets A:,360K through; its directory is empty once the size is cut off.
  if (dir.empty()) throw OptionError("--drive " + std::string(1, drive.letter) + ": needs a directory");
  if (!is_directory(dir)) {
    throw OptionError("--drive " + std::string(1, drive.letter) + ": '" + dir +
                      "' is not a directory (drives are existing directories: mkdir it first)");
  }
  drive.host_dir = dir;
  return drive;
}

// parse_size() has already refused zero and malformed text, which leaves the upper limit: 640K is
// exactly 655360 and passes, 641K does not. The limit also makes the narrowing to 32 bits
// lossless.
uint32_t parse_memory(const std::string& value) {
  const auto bytes = parse_size(value);
  if (!bytes || *bytes > kMaxMemoryBytes) {
    throw OptionError("--memory wants a size from 1 to 655360 bytes (like 64K), not '" + value + "'");
  }
  return uint32_t(*bytes);
}

// Picks the result whose name equals the value exactly, case included. The names passed over are
// gathered on the way, so a failed search has the whole list ready for its message: --clock wants
// real|fast, not 'slow'.
template <typename T>
T choose(const std::string& option, const std::string& value,
         std::initializer_list<std::pair<std::string_view, T>> choices) {
  std::string names;
  for (const auto& [name, result] : choices) {
    if (value == name) return result;
    names += names.empty() ? "" : "|";
    names += name;
  }
  throw OptionError(option + " wants " + names + ", not '" + value + "'");
}

// Collects the settings of one command line. option() and tail_word() may be called in any order;
// finish() comes last, since it judges the settings together and adds the default drive.
class Parser {
 public:
  explicit Parser(const std::string& working_dir) : working_dir_(working_dir) {}

  void option(const std::string& arg) {
    // Only the first = separates name from value, so a value may hold more of them:
    // --com1=exec:env A=b gives the value exec:env A=b. Without an = the name is the whole
    // argument.
    const size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    const bool has_value = eq != std::string::npos;
    const std::string value = has_value ? arg.substr(eq + 1) : "";
    auto needs_value = [&] {
      // An empty value is treated like a missing one: --trace= and --trace get the same message.
      if (!has_value || value.empty()) throw OptionError(name + " needs a value (" + name + "=...)");
    };
    auto no_value = [&] {
      // Even a bare = is refused here, so --headless= is an error.
      if (has_value) throw OptionError(name + " takes no value");
    };
    // Each setting is given once: with two, one would be dropped unseen.
    const bool may_repeat = name == "--drive" || name == "--help" || name == "--version";
    // insert() reports false for a name already in the set. Drives may repeat because add_drive()
    // checks them by letter instead.
    if (!may_repeat && !given_.insert(name).second) throw OptionError(name + " given twice");
    if (name == "--com1" || name == "--com2") {
      needs_value();
      // The comparison serves as the index: false is 0 for COM1, true is 1 for COM2. The other
      // per-port settings below do the same.
      options_.com[name == "--com2"] = value;
    } else if (name == "--com1-stderr" || name == "--com2-stderr") {
      needs_value();
      options_.com_stderr[name == "--com2-stderr"] = value;
    } else if (name == "--listen") {
      needs_value();
      options_.listen = value;
    } else if (name == "--trace") {
      needs_value();
      options_.trace_file = value;
    } else if (name == "--line-noise" || name == "--com1-line-noise" || name == "--com2-line-noise") {
      needs_value();
      const auto noise = parse_noise(value);
      if (!noise) {
        throw OptionError(name + " wants RATE[,SEED]: RATE the chance that a byte is damaged, "
                          "0 to 1 (like 0.001 or 1/1000), SEED a whole number; not '" + value + "'");
      }
      // The general setting and the ports' own are stored apart, so the order in which they are
      // given does not matter.
      if (name == "--line-noise") options_.line_noise = noise;
      else options_.com_noise[name == "--com2-line-noise"] = noise;
    } else if (name == "--drive") {
      needs_value();
      add_drive(parse_drive(value));
    } else if (name == "--clock") {
      // needs_value() is not called here: without a value choose() gets an empty string, matches
      // nothing and lists the choices.
      options_.clock = choose<platform::ClockMode>(
          name, value, {{"real", platform::ClockMode::real}, {"fast", platform::ClockMode::fast}});
    } else if (name == "--memory") {
      needs_value();
      options_.memory_bytes = parse_memory(value);
    } else if (name == "--dos-without-ioctl") {
      no_value();
      options_.dos_without_aux_control = true;
    } else if (name == "--term") {
      needs_value();
      options_.term = value;
    } else if (name == "--locale") {
      needs_value();
      // An empty lc_all means that the environment's locale is kept. Since needs_value() refuses
      // --locale=, the word inherit is the one way to ask for that.
      options_.lc_all = value == "inherit" ? "" : value;
    } else if (name == "--headless") {
      no_value();
      options_.headless = true;
    } else if (name == "--keys") {
      needs_value();
      options_.keys_file = value;
    } else if (name == "--dump") {
      needs_value();
      options_.dump_file = value;
    } else if (name == "--screenshot") {
      needs_value();
      options_.screenshot_file = value;
    } else if (name == "--record") {
      needs_value();
      options_.record_file = value;
    } else if (name == "--host-key") {
      options_.host_key = choose<HostKey>(name, value, {{"F11", HostKey::F11}, {"F12", HostKey::F12}});
    } else if (name == "--help") {
      no_value();
      options_.help = true;
    } else if (name == "--version") {
      no_value();
      options_.version = true;
    } else {
      throw OptionError("unknown option " + name + " (see --help)");
    }
  }

  // Words are joined by one space and not quoted, so an argument that itself holds spaces can no
  // longer be told from several: /2 and "a b" give /2 a b.
  void tail_word(const std::string& word) {
    if (!options_.command_tail.empty()) options_.command_tail += ' ';
    options_.command_tail += word;
  }

  HostOptions finish() {
    // Help and version skip the checks below, so --headless --help works without a key script. No
    // default drive is added in that case.
    if (options_.help || options_.version) return options_;
    if (options_.headless && options_.keys_file.empty()) {
      throw OptionError("--headless needs a key script (--keys=FILE)");
    }
    if (!options_.headless && !options_.keys_file.empty()) {
      throw OptionError("--keys is for --headless runs");
    }
    const bool has_c = std::any_of(options_.drives.begin(), options_.drives.end(),
                                   [](const DriveMapping& d) { return d.letter == 'C'; });
    // C: goes to the front of the list, ahead of the drives given. Its size of 0 cannot come from
    // a --drive option, because parse_size() refuses zero.
    if (!has_c) options_.drives.insert(options_.drives.begin(), DriveMapping{'C', working_dir_, 0});
    return options_;
  }

 private:
  // Compares letters only, so the same directory may be mapped to two drives. There are few
  // drives, and a plain search keeps them in the order given.
  void add_drive(const DriveMapping& drive) {
    for (const DriveMapping& known : options_.drives) {
      if (known.letter == drive.letter) {
        throw OptionError("--drive " + std::string(1, drive.letter) + ": given twice");
      }
    }
    options_.drives.push_back(drive);
  }

  std::string working_dir_;
  HostOptions options_;
  std::set<std::string> given_;
};

}  // namespace

std::optional<uint64_t> parse_size(const std::string& text) {
  // Asking for a leading digit refuses the empty text, a sign, a leading blank and a suffix alone,
  // such as K.
  if (text.empty() || !std::isdigit(uint8_t(text[0]))) return std::nullopt;
  uint64_t value = 0;
  size_t i = 0;
  for (; i < text.size() && std::isdigit(uint8_t(text[i])); ++i) {
    value = value * 10 + uint64_t(text[i] - '0');
    // Testing after each digit keeps the sum from overflowing: the value is at most 2^40 before a
    // digit is added, so the next product stays below 2^44. With the largest suffix the result is
    // at most 2^60, which still fits.
    if (value > (uint64_t{1} << 40)) return std::nullopt;
  }
  // What follows the digits has to be one whole suffix or nothing: 360K is 360 * 1024 = 368640 and
  // 10M is 10485760, but 10MB and 1.5M are refused.
  const std::string suffix = text.substr(i);
  if (suffix == "K" || suffix == "k") {
    value *= 1024;
  } else if (suffix == "M" || suffix == "m") {
    value *= 1024 * 1024;
  } else if (!suffix.empty()) {
    return std::nullopt;
  }
  // This also catches 0K and 0M. Callers can therefore use 0 for a size that was not given.
  if (value == 0) return std::nullopt;
  return value;
}

HostOptions parse_options(int argc, const char* const* argv, const std::string& working_dir) {
  Parser parser(working_dir);
  bool options_ended = false;
  // argv[0] is the program's own name and is skipped.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The first -- is dropped; a second one comes after the options have ended and goes into the
    // tail like any other word.
    if (!options_ended && arg == "--") {
      options_ended = true;  // everything after "--" is the command tail
    } else if (!options_ended && arg.rfind("--", 0) == 0) {
      parser.option(arg);
    } else {
      parser.tail_word(arg);
    }
  }
  return parser.finish();
}

// The text is kept by hand beside Parser::option() and the defaults in HostOptions: an option or
// default changed there has to be changed here as well. The literals between two + signs are
// joined into one by the compiler, so a line added among them needs its own \n but no operator.
// The machine's name is set in the middle of a sentence and should read as a noun phrase.
std::string usage_text(const std::string& build_name, const std::string& machine) {
  return "Usage: " + build_name + " [OPTION]... [DOS COMMAND TAIL]...\n" +
      "Runs Corvane on " + machine + " in this terminal. Arguments that do not\n"
      "start with -- go to the program: /2 uses COM2. The other builds take the\n"
      "same options; man corvane tells the keys, the modem's commands and the\n"
      "patch tool.\n"
      "\n"
      "Serial lines. A LINE is one of\n"
      "  exec:CMD           CMD on a login-line pty (echo, CR LF, XON/XOFF)\n"
      "  exec-raw:CMD       CMD on a raw pty: every byte passes unchanged\n"
      "  tcp:HOST:PORT      a raw TCP connection\n"
      "  telnet:HOST:PORT   TELNET as a terminal: the server echoes, any byte crosses\n"
      "  tty:DEVICE         a real serial port\n"
      "  loop               a loop-back plug: what is sent comes back\n"
      "  modem              a Hayes-style modem: type AT commands in terminal mode;\n"
      "                     ATDT HOST:PORT dials TELNET, ATDT tcp:HOST:PORT raw TCP,\n"
      "                     +++ (a second's pause either side) escapes, ATH hangs up\n"
      "  modem:PHONEBOOK    the same, and ATDT NUMBER dials a line \"NUMBER HOST:PORT\"\n"
      "                     of the file PHONEBOOK\n"
      "  --com1=LINE          COM1's cable (default: exec:$SHELL, the user's shell)\n"
      "                         e.g. --com1=telnet:bbs.example:23\n"
      "  --com2=LINE          COM2's cable (default: none)\n"
      "                         e.g. --com2=exec:'ssh host' /2\n"
      "  --com1-stderr=FILE   standard error of COM1's exec: command goes to FILE\n"
      "                         e.g. --com1=exec:'sz notes.txt' --com1-stderr=sz.log\n"
      "  --com2-stderr=FILE   the same for COM2\n"
      "                         e.g. --com2=exec:'rz' --com2-stderr=rz.log\n"
      "  --term=NAME          TERM of exec: lines, the first terminal type telnet offers\n"
      "                       (default: corvane, the screen's own terminfo entry)\n"
      "                         e.g. --term=vt102\n"
      "  --locale=NAME        LC_ALL of exec: lines (default C, which the PC screen can\n"
      "                       show); inherit: keep the environment's locale\n"
      "                         e.g. --locale=inherit\n"
      "  --listen=PORT        the modem line rings when a TCP call comes to PORT; ATA\n"
      "                       or ATS0=1 answers (TELNET; raw with --listen=tcp:PORT);\n"
      "                       a caller while in a call or off hook (ATH1) gets BUSY\n"
      "                         e.g. --com1=modem --listen=2323\n"
      "  --trace=FILE         every byte over the lines both ways, with the machine's\n"
      "                       time, and DTR, RTS, break, speed and modem changes\n"
      "                         e.g. --com1=modem --trace=line.trace\n"
      "  --line-noise=RATE[,SEED]\n"
      "                       damage bytes on every line both ways: each byte with\n"
      "                       chance RATE (0 to 1, or 1/N) has a bit flipped, is lost,\n"
      "                       doubled or preceded by a stray byte; the same SEED (a\n"
      "                       whole number, default 1) gives the same damage\n"
      "                         e.g. --com1=exec:'sx file.bin' --line-noise=1/600,7\n"
      "  --com1-line-noise=RATE[,SEED]\n"
      "                       the same for COM1 alone (instead of --line-noise)\n"
      "                         e.g. --com1-line-noise=0.002 --com2=tty:/dev/ttyS1\n"
      "  --com2-line-noise=RATE[,SEED]\n"
      "                       the same for COM2 alone\n"
      "                         e.g. --com2=exec:'rz' --com2-line-noise=1/600,3 /2\n"
      "When the command of an exec: line has ended, the line is silent: X (disconnect)\n"
      "in the command menu starts the command again.\n"
      "\n"
      "Machine:\n"
      "  --drive=L:DIR[,SIZE] DOS drive L: is host directory DIR, at most SIZE bytes\n"
      "                       (like 360K, 10M); C: is the working directory unless given\n"
      "                         e.g. --drive=A:floppy,360K\n"
      "  --clock=real|fast    real (default) follows the host clock; fast skips idle time\n"
      "                         e.g. --clock=fast --headless --keys=session.keys\n"
      "  --memory=BYTES       memory left for the program's buffers (like 64K)\n"
      "                         e.g. --memory=64K\n"
      "  --dos-without-ioctl  DOS lacks the communications control call on AUX\n"
      "                       (function 44h), as before MS-DOS 2.05\n"
      "                         e.g. corvane_dec --dos-without-ioctl\n"
      "\n"
      "Running:\n"
      "  --host-key=F11|F12   the key that ends the run at once (default F12); SIGTERM\n"
      "                       and SIGHUP quit as Q does, or switch off after 3 s;\n"
      "                       Shift with it writes a picture of the screen, BUILD-N.png\n"
      "                         e.g. --host-key=F11\n"
      "  --headless           no terminal; keys come from --keys\n"
      "                         e.g. --headless --keys=session.keys --dump=screen.txt\n"
      "  --keys=FILE          key script: type TEXT, key NAME, wait SECONDS,\n"
      "                       wait-for TEXT [SECONDS], quit; # starts a comment\n"
      "                         e.g. --headless --keys=session.keys\n"
      "  --dump=FILE          write the screen to FILE (UTF-8) at exit\n"
      "                         e.g. --dump=screen.txt\n"
      "  --screenshot=FILE    write a picture of the screen to FILE (PNG) at exit, in\n"
      "                       the machine's font and colours\n"
      "                         e.g. --screenshot=screen.png\n"
      "  --record=FILE        record the session's screen to FILE as asciicast v2\n"
      "                         e.g. --record=session.cast\n"
      "  --help               this text\n"
      "                         e.g. corvane_pc --help | less\n"
      "  --version            the program's name and version\n"
      "                         e.g. corvane_pc --version\n";
}

// The line ends in a newline, as the usage text does, so both can be printed as they are.
std::string version_text(const std::string& build_name) {
  return build_name + ": " + kProductName + "  v" + kVersion + "\n";
}

}  // namespace host
