#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// Decodes bytes from outside as UTF-8, replacing each maximal invalid
// subsequence with one U+FFFD, as browsers and the Unicode standard do.
std::string lossy_utf8(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// How many leading bytes can be decoded now: all of them, unless the first
// ill-formed place is a character cut off by the end of the bytes, whose
// start and rest may still come. An earlier ill-formed place sends all.
std::size_t utf8_ready_length(std::string_view bytes);

}  // namespace base
