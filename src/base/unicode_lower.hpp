#pragma once

#include <string>
#include <string_view>

namespace base {

// The full Unicode lower-case mapping of UTF-8 text with the root locale: the same answer on every
// machine whatever its locale (no Turkish dotless i), one character may become several, and a
// capital sigma that ends a word becomes the final sigma. Invalid bytes become U+FFFD.
std::string unicode_lower(std::string_view utf8);

}  // namespace base
