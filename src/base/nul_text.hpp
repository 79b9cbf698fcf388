#pragma once

#include <string_view>

namespace base {

// The answer to a page-sent path or name with a NUL in it; every system call would cut the text there.
inline constexpr std::string_view kNulInTextRefusal = "strings passed to WinAPI cannot contain NULs";

constexpr bool contains_nul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

}  // namespace base
