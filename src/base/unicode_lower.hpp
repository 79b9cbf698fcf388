#pragma once

#include <string>
#include <string_view>

namespace base {

// Full Unicode lower-casing of UTF-8 text in the root locale, the same on every machine.
std::string unicode_lower(std::string_view text);

}  // namespace base
