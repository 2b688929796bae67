#include "host/endpoint_factory.h"

#include <cstdlib>

#include "host/endpoint_exec.h"
#include "host/endpoint_loop.h"
#include "host/endpoint_socket.h"
#include "host/endpoint_tty.h"
#include "host/host_error.h"

namespace host {
namespace {

// Matches at the start of the text only, and leaves `rest` untouched on a mismatch, so calls can
// be chained with || on one variable.
bool take_prefix(const std::string& cable, const std::string& prefix, std::string& rest) {
  if (cable.rfind(prefix, 0) != 0) return false;
  rest = cable.substr(prefix.size());
  return true;
}

}  // namespace

std::unique_ptr<platform::LineEndpoint> make_endpoint(const std::string& cable,
                                                      const EndpointSettings& settings) {
  std::string rest;
  if (!settings.stderr_path.empty() && cable.rfind("exec:", 0) != 0) {
    throw HostError("a stderr file is only for exec: lines");
  }
  if (take_prefix(cable, "exec:", rest)) {
    return std::make_unique<ExecEndpoint>(
        ExecSettings{rest, settings.stderr_path, settings.paced, settings.login_modes});
  }
  if (take_prefix(cable, "tcp:", rest) || take_prefix(cable, "telnet:", rest)) {
    SocketSettings socket;
    split_host_port(rest, socket.host, socket.port);
    socket.telnet = cable.rfind("telnet:", 0) == 0;
    socket.paced = settings.paced;
    return std::make_unique<SocketEndpoint>(socket);
  }
  if (take_prefix(cable, "tty:", rest)) {
    if (rest.empty()) throw HostError("tty: needs a device");
    return std::make_unique<TtyEndpoint>(rest);
  }
  if (cable == "loop") return std::make_unique<LoopEndpoint>(settings.paced);
  throw HostError("'" + cable + "' is not a line (exec:CMD, tcp:HOST:PORT, telnet:HOST:PORT, tty:DEVICE, loop)");
}

// An unset or empty SHELL falls back to /bin/sh; SHELL=/bin/bash gives "exec:/bin/bash", a login
// line.
std::string default_line() {
  const char* shell = std::getenv("SHELL");
  return std::string("exec:") + (shell != nullptr && *shell != '\0' ? shell : "/bin/sh");
}

}  // namespace host
