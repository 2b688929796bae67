// A screen's size in character cells.
#pragma once

#include <cstdint>

namespace host {

struct ScreenSize {
  uint16_t columns = 80;
  uint16_t rows = 25;
};

}  // namespace host
