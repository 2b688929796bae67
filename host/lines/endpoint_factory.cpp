#include "host/lines/endpoint_factory.h"

#include <cstdlib>

#include "host/lines/endpoint_exec.h"
#include "host/lines/endpoint_loop.h"
#include "host/lines/endpoint_socket.h"
#include "host/lines/endpoint_tty.h"
#include "host/host_error.h"
#include "host/lines/line_terminal.h"
#include "host/lines/modem.h"

namespace host {
namespace {

bool take_prefix(const std::string& cable, const std::string& prefix, std::string& rest) {
  if (cable.rfind(prefix, 0) != 0) return false;
  rest = cable.substr(prefix.size());
  return true;
}

}  // namespace

std::unique_ptr<platform::LineEndpoint> make_endpoint(const std::string& cable,
                                                      const EndpointSettings& settings) {
  std::string rest;
  const bool exec_line = cable.rfind("exec:", 0) == 0 || cable.rfind("exec-raw:", 0) == 0;
  if (!settings.stderr_path.empty() && !exec_line) {
    throw HostError("a stderr file is only for exec: lines");
  }
  // exec: is a login line (echo, CR LF, XON/XOFF), as a shell expects and
  // as transfer programs, which set raw mode themselves, do not mind;
  // exec-raw: hands every byte through unchanged, for commands that relay
  // the line without setting their terminal's modes (nc, socat).
  const LineTerminal terminal = line_terminal(settings.term, settings.columns, settings.rows);
  const bool login_line = take_prefix(cable, "exec:", rest);
  if (login_line || take_prefix(cable, "exec-raw:", rest)) {
    return std::make_unique<ExecEndpoint>(
        ExecSettings{rest, settings.stderr_path, login_line, terminal, settings.lc_all});
  }
  // A telnet: line and the modem's TELNET dials are the same client.
  const TelnetTerminal telnet_terminal{telnet_terminal_types(terminal), settings.columns,
                                       settings.rows};
  if (take_prefix(cable, "tcp:", rest) || take_prefix(cable, "telnet:", rest)) {
    SocketSettings socket;
    split_host_port(rest, socket.host, socket.port);
    socket.telnet = cable.rfind("telnet:", 0) == 0;
    socket.terminal = telnet_terminal;
    return std::make_unique<SocketEndpoint>(socket);
  }
  if (take_prefix(cable, "tty:", rest)) {
    if (rest.empty()) throw HostError("tty: needs a device");
    return std::make_unique<TtyEndpoint>(rest);
  }
  const bool modem_line = cable == "modem" || cable.rfind("modem:", 0) == 0;
  if (!settings.listen.empty() && !modem_line) throw HostError("--listen is for a modem line");
  if (modem_line) {
    if (settings.clock == nullptr) throw HostError("a modem needs the machine's clock");
    ModemConfig modem{cable.size() > 6 ? cable.substr(6) : "", settings.listen, telnet_terminal};
    return std::make_unique<ModemEndpoint>(modem, *settings.clock);
  }
  if (cable == "loop") return std::make_unique<LoopEndpoint>();
  throw HostError("'" + cable + "' is not a line (exec:CMD, exec-raw:CMD, tcp:HOST:PORT, telnet:HOST:PORT, tty:DEVICE, loop, modem, modem:PHONEBOOK)");
}

std::string default_line() {
  const char* shell = std::getenv("SHELL");
  return std::string("exec:") + (shell != nullptr && *shell != '\0' ? shell : "/bin/sh");
}

}  // namespace host
