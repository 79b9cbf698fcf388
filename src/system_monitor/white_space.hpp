#pragma once

#include <string_view>

namespace sysmon {

// Removes the Unicode White_Space characters from both ends of UTF-8 text. Invalid bytes are
// not white space and stay.
std::string_view trim_white_space(std::string_view text);

}  // namespace sysmon
