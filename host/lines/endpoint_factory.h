// Line endpoints from their descriptions on the command line:
//   exec:CMD  tcp:HOST:PORT  telnet:HOST:PORT  tty:DEVICE  loop
//   modem  modem:PHONEBOOK
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/lines/line_clock.h"
#include "platform/cables/line_endpoint.h"

namespace host {

struct EndpointSettings {
  std::string stderr_path;  // exec: where the command's stderr goes
  std::string listen;       // modem: the port incoming calls ring on
  const LineClock* clock = nullptr;  // modem: the machine's time
  // The terminal type that exec: commands and telnet servers are told;
  // empty: the program's own entry (the standard one when it is missing).
  std::string term = {};
  std::string lc_all = "C";  // LC_ALL of exec: commands; empty: the environment's
  uint16_t columns = 80;     // the machine's screen
  uint16_t rows = 25;
};

// Opens, connects or starts the endpoint; HostError when it cannot.
std::unique_ptr<platform::LineEndpoint> make_endpoint(const std::string& cable,
                                                      const EndpointSettings& settings);

// The line when none is given: the user's shell ($SHELL, else /bin/sh).
std::string default_line();

}  // namespace host
