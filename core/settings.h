// The run-time settings, the patch area they are loaded from, and the screen
// geometry that the machine layer fills in.
#pragma once

#include <cstdint>

enum class TerminalType : uint16_t { None = 0, Filter = 1, VT102 = 2, Monitor = 3 };
enum class TransferMode : uint16_t { Tovrin = 1, MODEM7 = 2, XMODEM = 3, ASCII = 4, Kermit = 5 };
enum class ParityMode : uint16_t { None = 0, Odd = 1, Even = 2, Zero = 3, Mark = 4 };

// Offsets of the patch area's fields, counted from the start of the block.
namespace patch_offset {
constexpr uint16_t marker = 0x0009;
constexpr uint16_t command_key = 0x001D;
constexpr uint16_t escape_key = 0x001F;
constexpr uint16_t terminal_type = 0x0021;
constexpr uint16_t add_linefeeds = 0x0023;
constexpr uint16_t half_duplex = 0x0025;
constexpr uint16_t so_mode = 0x0027;
constexpr uint16_t transfer_mode = 0x0029;
constexpr uint16_t use_crc = 0x002B;
constexpr uint16_t baud_rate = 0x002F;
constexpr uint16_t parity = 0x0031;
constexpr uint16_t phone_file = 0x0033;
constexpr uint16_t reserved_83 = 0x0083;
constexpr uint16_t reserved_85 = 0x0085;
constexpr uint16_t com_port = 0x00D5;
constexpr uint16_t size = 0x0218;  // the start-up code follows the block
}  // namespace patch_offset

constexpr char kPatchMarker[] = "Corvane Patch Area";

// The block itself, inside the program file. The program only reads it;
// an installer edits the bytes in the file.
struct PatchArea {
  uint8_t bytes[patch_offset::size];
};
extern volatile PatchArea patch_area;

// The 16-bit little-endian word at `offset` of the patch area.
uint16_t patch_word(uint16_t offset);

struct Settings {
  int16_t com_port = 0;
  uint8_t command_key = 0x1B;
  uint8_t escape_key = 0x1B;
  uint16_t terminal_type = 2;
  uint16_t add_linefeeds = 0;
  uint16_t half_duplex = 0;
  uint16_t so_mode = 1;
  uint16_t transfer_mode = 1;
  uint16_t use_crc = 1;
  uint16_t baud_rate = 300;
  uint16_t parity = 0;
};
extern Settings settings;

struct ScreenGeometry {
  uint16_t columns = 80;
  uint16_t rows = 24;
  uint16_t first_row = 0;
  uint16_t last_row = 23;
  // The console is as wide as the screen: writing the last column wraps
  // its cursor to the next line, and in the bottom-right cell scrolls it.
  // False for a console wider than the screen, which does neither.
  bool console_wraps = true;
  uint8_t box_top_left = '+';
  uint8_t box_top_right = '+';
  uint8_t box_bottom_left = '+';
  uint8_t box_bottom_right = '+';
  uint8_t box_vertical = '|';
  uint8_t box_horizontal = '-';
  char box_begin[80] = {};
  char box_end[80] = {};
};
extern ScreenGeometry screen_geometry;

// Copies the patch area into `settings` (the speed code converted).
void load_settings();

// A speed code or rate from the patch area as a rate: 0 = 300, 1 = 1200,
// 2 = 9600, anything else is the rate itself.
uint16_t baud_from_code(uint16_t code);

// The byte to send on the line for `byte` under `parity`.
uint8_t apply_parity(uint8_t byte, uint16_t parity);

// Two characters' time at the line's speed, in 10 ms ticks, with two ticks
// more for the timer's granularity: long enough for a byte already on its
// way to arrive.
uint16_t two_characters_10ms();
