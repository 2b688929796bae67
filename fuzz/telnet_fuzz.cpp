// The telnet codec fed arbitrary network bytes, and every line byte encoded
// then decoded again: the decoder never answers what it did not receive a
// request for, and any byte crosses the codec unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "host/lines/telnet_codec.h"

using namespace host;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TelnetCodec network;
  std::string line, reply;
  for (size_t i = 0; i < size; ++i) network.decode(data[i], line, reply);
  // Each answer is a refusal: IAC then DONT or WONT then the option.
  if (reply.size() % 3 != 0) std::abort();
  for (size_t i = 0; i < reply.size(); i += 3) {
    const uint8_t verb = uint8_t(reply[i + 1]);
    if (uint8_t(reply[i]) != telnet::IAC || (verb != telnet::DONT && verb != telnet::WONT)) std::abort();
  }

  std::string encoded;
  const TelnetCodec sender;
  for (size_t i = 0; i < size; ++i) sender.encode(data[i], encoded);
  TelnetCodec round_trip;
  std::string decoded, answers;
  for (char b : encoded) round_trip.decode(uint8_t(b), decoded, answers);
  if (decoded != std::string(reinterpret_cast<const char*>(data), size) || !answers.empty()) {
    std::cerr << "round trip changed " << size << " bytes into " << decoded.size() << "\n";
    std::abort();
  }
  return 0;
}
