// UTF-8 encoding of code points, for the terminal and the screen dump.
#pragma once

#include <string>

namespace host {

void append_utf8(std::string& out, char32_t code_point);

}  // namespace host
