#include "host/endpoint_factory.h"

#include <cstdlib>

#include "host/endpoint_exec.h"
#include "host/endpoint_loop.h"
#include "host/endpoint_socket.h"
#include "host/endpoint_tty.h"
#include "host/host_error.h"

namespace host {
namespace {

bool take_prefix(const std::string& spec, const std::string& prefix, std::string& rest) {
  if (spec.rfind(prefix, 0) != 0) return false;
  rest = spec.substr(prefix.size());
  return true;
}

}  // namespace

std::unique_ptr<platform::LineEndpoint> make_endpoint(const std::string& spec,
                                                      const EndpointSettings& settings) {
  std::string rest;
  if (!settings.stderr_path.empty() && spec.rfind("exec:", 0) != 0) {
    throw HostError("a stderr file is only for exec: lines");
  }
  if (take_prefix(spec, "exec:", rest)) {
    return std::make_unique<ExecEndpoint>(ExecSettings{rest, settings.stderr_path, settings.paced});
  }
  if (take_prefix(spec, "tcp:", rest) || take_prefix(spec, "telnet:", rest)) {
    SocketSettings socket;
    split_host_port(rest, socket.host, socket.port);
    socket.telnet = spec.rfind("telnet:", 0) == 0;
    socket.paced = settings.paced;
    return std::make_unique<SocketEndpoint>(socket);
  }
  if (take_prefix(spec, "tty:", rest)) {
    if (rest.empty()) throw HostError("tty: needs a device");
    return std::make_unique<TtyEndpoint>(rest);
  }
  if (spec == "loop") return std::make_unique<LoopEndpoint>(settings.paced);
  throw HostError("'" + spec + "' is not a line (exec:CMD, tcp:HOST:PORT, telnet:HOST:PORT, tty:DEVICE, loop)");
}

std::string default_line_spec() {
  const char* shell = std::getenv("SHELL");
  return std::string("exec:") + (shell != nullptr && *shell != '\0' ? shell : "/bin/sh");
}

}  // namespace host
