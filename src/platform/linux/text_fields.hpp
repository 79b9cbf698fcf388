#pragma once

#include "base/whole_number.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <type_traits>

// Small helpers for the line and field formats of /proc and /sys files.
namespace platform::linux_files {

// The next field up to one of the separators, skipping separators before it; "" at the end.
inline std::string_view next_token(std::string_view& text, std::string_view separators = " \t\n") {
    const auto start = text.find_first_not_of(separators);
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    text.remove_prefix(start);
    const auto end = std::min(text.find_first_of(separators), text.size());
    const auto token = text.substr(0, end);
    text.remove_prefix(end);
    return token;
}

// A whole field as a number; a field with anything after the digits does not read.
template <class T>
bool read_number(std::string_view token, T& out) {
    if constexpr (std::is_integral_v<T>) {
        const auto value = base::whole_number<T>(token);
        if (value) {
            out = *value;
        }
        return value.has_value();
    } else {
        const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), out);
        return ec == std::errc{} && end == token.data() + token.size() && !token.empty();
    }
}

}  // namespace platform::linux_files
