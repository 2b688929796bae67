// Small path operations of the transfer and disk commands. Directory
// separators are backslash and slash, except the one that is the MS-DOS
// switch character.
#pragma once

#include <cstdint>

// One name of an answer, and its buffer with room for the pattern that
// add_wildcard appends.
constexpr int kSpecificationLength = 79;
constexpr int kSpecificationSize = kSpecificationLength + 4 + 1;

bool is_directory_separator(char c);

// Copies into out the part of path up to and including its last drive colon
// or directory separator (empty when there is none); returns the position
// in path where the file name proper starts.
int path_prefix(const char* path, char* out);

// 1 when name is empty, ends with a separator or a colon, or names an
// existing directory; else 0.
int is_directory_name(const char* name);

// For a directory name, appends the pattern of every file in it ("*.*",
// "\*.*" or "/*.*") and returns 1; otherwise leaves name and returns 0.
// name has room for four more characters than it holds.
int add_wildcard(char* name);

// DOS takes these base names (CON, NUL, COM1...) as devices in every
// directory: a file received under one would go to the device instead.
// name is NAME.EXT in capitals.
bool is_device_name(const char* name);
