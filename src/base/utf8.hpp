#pragma once

#include <string>
#include <string_view>

namespace base {

// Decodes bytes from outside as UTF-8, replacing each maximal invalid
// subsequence with one U+FFFD, as browsers and the Unicode standard do.
std::string lossy_utf8(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

}  // namespace base
