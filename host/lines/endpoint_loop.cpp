/*
 * Gives bytes back in the order they were sent, and -1 when none wait.
 */
#include "host/lines/endpoint_loop.h"

namespace host {

int LoopEndpoint::receive() {
  if (looped_.empty()) return -1;
  const uint8_t byte = looped_.front();
  looped_.pop_front();
  return byte;
}

}  // namespace host
