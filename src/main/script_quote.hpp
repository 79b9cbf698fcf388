#pragma once

#include <string>
#include <string_view>

namespace shell {

// Writes the value as a double-quoted JavaScript string literal for a window's
// initialisation script. Quote and backslash get a backslash; tab, CR and LF
// their short escapes; controls, format and unassigned characters, line and
// paragraph separators and combining marks become \u{hex}; NUL becomes \x00
// so that a digit after it can never join the escape. Invalid UTF-8 is read as
// U+FFFD.
std::string quote_script_string(std::string_view value);

}  // namespace shell
