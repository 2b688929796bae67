// A build's whole host side: the program on its machine, in the user's
// terminal (or headless, driven by a key script). Every host-side problem (a
// bad option, a line that cannot be opened, a terminal too small) is
// reported in one line before the terminal is taken over; the terminal is
// given back however the run ends.
#include "host/run/run_machine.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "host/lines/buffered_line.h"
#include "host/lines/endpoint_factory.h"
#include "host/run/headless_host.h"
#include "host/host_error.h"
#include "host/run/host_wait.h"
#include "host/terminal/interactive_host.h"
#include "host/run/key_script.h"
#include "host/lines/line_noise.h"
#include "host/lines/line_trace.h"
#include "host/run/options.h"
#include "host/pictures/run_pictures.h"
#include "host/run/screen_text.h"
#include "host/run/stop_signals.h"
#include "host/terminal/terminal_display.h"
#include "platform/boards/machine.h"

namespace {

constexpr int kExitBadOption = 2;
constexpr int kExitHostError = 1;
constexpr int kExitScriptFailed = 3;

// The build's name, as it prefixes every complaint.
const char* build_name = "corvane";

void complain(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", build_name, message.c_str());
}

std::string working_directory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : ".";
}

// The lines of both ports, opened now so that their errors come before the
// terminal is taken over.
struct Lines {
  host::LineClock clock;  // the machine's, once there is one
  std::unique_ptr<host::TraceFile> trace;
  std::unique_ptr<platform::LineEndpoint> com[2];
};

bool is_modem(const std::string& cable) { return cable == "modem" || cable.rfind("modem:", 0) == 0; }

void open_lines(const host::HostOptions& options, host::ScreenSize screen, Lines& lines) {
  if (!options.listen.empty() && !is_modem(options.com[0]) && !is_modem(options.com[1])) {
    throw host::HostError("--listen is for a modem line (--com1=modem)");
  }
  if (!options.trace_file.empty()) {
    lines.trace = std::make_unique<host::TraceFile>(options.trace_file, lines.clock);
  }
  for (int port = 0; port < 2; ++port) {
    std::string cable = options.com[port];
    if (cable.empty() && port == 0) cable = host::default_line();
    const std::string name = "COM" + std::to_string(port + 1);
    if (cable.empty()) {
      if (!options.com_stderr[port].empty()) {
        throw host::HostError("--com2-stderr is for a --com2=exec:CMD line");
      }
      continue;
    }
    host::EndpointSettings settings{options.com_stderr[port], "", &lines.clock};
    // Incoming calls ring on the first modem line.
    if (is_modem(cable) && (port == 0 || !is_modem(options.com[0]))) settings.listen = options.listen;
    settings.term = options.term;
    settings.lc_all = options.lc_all;
    settings.columns = screen.columns;
    settings.rows = screen.rows;
    try {
      lines.com[port] = host::make_endpoint(cable, settings);
      if (options.clock == platform::ClockMode::fast) {
        if (auto* line = dynamic_cast<host::BufferedLine*>(lines.com[port].get())) line->hold_output(true);
      }
      const std::optional<host::NoiseSettings>& noise =
          options.com_noise[port] ? options.com_noise[port] : options.line_noise;
      if (noise && noise->rate > 0) {
        lines.com[port] = std::make_unique<host::NoisyLine>(std::move(lines.com[port]), *noise, port);
      }
      if (lines.trace) {
        lines.com[port] = std::make_unique<host::TracedLine>(std::move(lines.com[port]), name, *lines.trace);
      }
    } catch (const host::HostError& error) {
      throw host::HostError(name + ": " + error.what());
    }
  }
}

platform::MachineConfig machine_config(const host::HostOptions& options, Lines& lines,
                                  platform::HostHooks* host) {
  platform::MachineConfig config;
  config.clock = options.clock;
  if (options.memory_bytes) config.memory_bytes = *options.memory_bytes;
  config.com[0] = lines.com[0].get();
  config.com[1] = lines.com[1].get();
  config.drives = options.drives;
  config.current_drive = 'C';
  config.command_tail = options.command_tail;
  config.dos_without_aux_control = options.dos_without_aux_control;
  config.host = host;
  return config;
}

// The program's exit code, or 0 when the machine was switched off by the
// host key or the end of the script, or 128 + the signal's number when a
// termination signal ended the run. A machine fault (the program did
// something the machine cannot do) is reported here, once the user's
// terminal is back. So is what the program last showed when it failed:
// its screen is gone with the machine, and its last words are on it.
int exit_code_of(int run_result, platform::Machine& machine) {
  if (const int signal = host::stop_signal()) return 128 + signal;
  if (run_result == platform::Machine::kMachineFaultExitCode) {
    complain("machine fault: " + machine.fault_message());
    return 1;
  }
  if (run_result > 0) std::fputs(host::screen_text_lines(machine.screen()).c_str(), stderr);
  return run_result < 0 ? 0 : run_result;
}

void write_dump(const host::HostOptions& options, platform::Machine& machine) {
  if (!options.dump_file.empty()) host::write_screen_dump(machine.screen(), options.dump_file);
}

int run_headless(const host::HostOptions& options, std::vector<host::ScriptStep> script,
                 Lines& lines, const host::Build& build, host::RunPictures& pictures) {
  host::HeadlessHost host(std::move(script), build.quit_keys);
  std::unique_ptr<platform::Machine> machine =
      build.make_machine(machine_config(options, lines, &pictures.host_for(host)));
  host.attach(*machine);
  pictures.attach(*machine);
  lines.clock.follow([m = machine.get()] { return m->now_ns(); });
  const int result = machine->run(build.program);
  write_dump(options, *machine);
  pictures.finish();
  if (!host.failure().empty()) {
    complain(host.failure());
    return kExitScriptFailed;
  }
  return exit_code_of(result, *machine);
}

int run_interactive(const host::HostOptions& options, Lines& lines,
                    const host::Build& build, host::RunPictures& pictures) {
  std::optional<host::TerminalDisplay> display;
  std::unique_ptr<host::InteractiveHost> host;
  std::unique_ptr<platform::Machine> machine;
  int result = 0;
  try {
    display.emplace(build.console);
    host = std::make_unique<host::InteractiveHost>(*display, options.host_key, build.quit_keys);
    machine = build.make_machine(machine_config(options, lines, &pictures.host_for(*host)));
    host->attach(*machine);
    pictures.attach(*machine);
    host->on_picture_key([&pictures] { return pictures.take_numbered(); });
    lines.clock.follow([m = machine.get()] { return m->now_ns(); });
    result = machine->run(build.program);
  } catch (...) {
    if (display) display->restore();
    throw;
  }
  display->restore();
  write_dump(options, *machine);
  pictures.finish();
  return exit_code_of(result, *machine);
}

}  // namespace

namespace host {

int run_machine(const Build& build, int argc, char** argv) {
  build_name = build.name;
  host::HostOptions options;
  try {
    options = host::parse_options(argc, argv, working_directory());
  } catch (const host::OptionError& error) {
    complain(error.what());
    return kExitBadOption;
  }
  if (options.help) {
    std::fputs(host::usage_text(build.name, build.machine).c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(host::version_text(build.name).c_str(), stdout);
    return 0;
  }
  // A line whose far end has gone must not kill the program on a write.
  std::signal(SIGPIPE, SIG_IGN);
  host::install_stop_signals();
  host::end_sleeps_on_time();
  try {
    std::vector<host::ScriptStep> script;
    if (options.headless) {
      script = host::load_key_script(options.keys_file);
    } else {
      host::TerminalDisplay::check_terminal(build.console);
    }
    Lines lines;
    open_lines(options, build.usable, lines);
    host::RunPictures pictures(options, build);
    return options.headless ? run_headless(options, std::move(script), lines, build, pictures)
                            : run_interactive(options, lines, build, pictures);
  } catch (const host::HostError& error) {
    complain(error.what());
    return kExitHostError;
  } catch (const std::exception& error) {
    complain(std::string("the machine stopped: ") + error.what());
    return kExitHostError;
  } catch (...) {
    complain("the machine stopped on an unknown error");
    return kExitHostError;
  }
}

}  // namespace host
