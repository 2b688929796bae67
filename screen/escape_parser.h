// The escape-sequence parser: what follows an ESC while the display mode
// is VT102. Only ESC [ sequences are understood; any other second byte
// ends the sequence and is dropped.
#pragma once

#include <cstdint>

constexpr uint16_t kMaxParameters = 40;

struct EscapeParser {
  uint16_t parameters[kMaxParameters] = {};
  uint16_t count = 0;       // parameters collected
  uint16_t read_index = 0;  // next parameter for the final's action
  bool digit_seen = false;  // a digit since the last ";" or the ESC [
};
extern EscapeParser escape_parser;

// One byte (already cut to 7 bits) in the Escape or Sequence state.
void escape_byte(uint8_t b);

// The next parameter of the sequence, or 1 when there is none left.
uint16_t take_parameter();
bool has_another_parameter();
// The first parameter, or 0 when the sequence has none.
uint16_t first_parameter();

// Carries out the action of a sequence's final character.
void carry_out_final(uint8_t final);
