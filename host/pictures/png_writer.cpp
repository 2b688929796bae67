/*
 * Writes an RgbImage to disk as an 8-bit RGB PNG without interlacing. Errors inside libpng travel
 * from on_png_error by longjmp to the setjmp in write_png, which frees the libpng structures and
 * throws a HostError with the kept message.
 */
#include "host/pictures/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/host_error.h"

namespace host {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng reports an error by longjmp back into write_png; the message is
// kept in the caller's buffer for the HostError.
struct PngMessage {
  char text[200] = "";
};

// Must not return, as libpng requires of an error handler. The message is copied first, cut to 199
// characters if longer.
void on_png_error(png_structp png, png_const_charp message) {
  auto* kept = static_cast<PngMessage*>(png_get_error_ptr(png));
  std::snprintf(kept->text, sizeof kept->text, "%s", message);
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

}  // namespace

void write_png(const RgbImage& image, const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) throw HostError("cannot write the picture " + path + ": " + std::strerror(errno));
  PngMessage message;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, on_png_error, on_png_warning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    throw HostError("cannot write the picture " + path + ": out of memory");
  }
  // Built before setjmp, so a longjmp does not jump over the vector's construction or destruction.
  std::vector<png_bytep> rows(size_t(image.height));
  for (int y = 0; y < image.height; ++y) {
    // Rows lie width * 3 bytes apart: at width 640, row 2 starts at byte 3840.
    rows[size_t(y)] = const_cast<png_bytep>(&image.pixels[size_t(y) * size_t(image.width) * 3]);
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw HostError("cannot write the picture " + path + ": " + message.text);
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may fail only when flushed, for instance on a full disk, so success is known
  // only here.
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
    throw HostError("cannot write the picture " + path + ": " + std::strerror(errno));
  }
}

}  // namespace host
