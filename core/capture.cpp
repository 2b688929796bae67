// Conversation capture's buffer. The commands that open and close the
// capture file and write the buffer out build on this.
#include "core/capture.h"

#include "core/settings.h"
#include "machine/machine.h"

bool capture_on = false;

namespace {

constexpr uint8_t kXoff = 19;
constexpr uint16_t kLowRoom = 80;

uint8_t* capture_buffer = nullptr;
uint16_t capture_size = 0;
uint16_t capture_count = 0;
uint16_t xoff_sent = 0;

}  // namespace

void capture_init(uint8_t* buffer, uint16_t size) {
  capture_on = false;
  capture_buffer = buffer;
  capture_size = size;
  capture_count = 0;
  xoff_sent = 0;
}

void capture_byte(uint8_t c) {
  if (capture_count == capture_size) return;
  capture_buffer[capture_count++] = c;
  if (capture_size - capture_count < kLowRoom && xoff_sent == 0) {
    modem_putc(apply_parity(kXoff, settings.parity));
    xoff_sent = 1;
  }
}
