// Writes an RGB picture as a PNG file, through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // rows top to bottom, three bytes (R, G, B) a pixel

  RgbImage(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 3, 0) {}
  uint8_t* at(int x, int y) { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

// HostError when the file cannot be written.
void write_png(const RgbImage& image, const std::string& path);

}  // namespace host
