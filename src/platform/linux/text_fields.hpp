#pragma once

#include "base/whole_number.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <type_traits>

// Small helpers for the line and field formats of /proc and /sys files.
namespace platform::linux_files {

// The next field up to one of the separators, skipping separators before it; "" at the end.
// Each letter is compared with the few separators in place, with no search call per letter:
// every refresh splits a stat line of some 300 letters for each process.
inline std::string_view next_token(std::string_view& text, std::string_view separators = " \t\n") {
    const auto separates = [separators](char c) {
        for (const char separator : separators) {
            if (c == separator) {
                return true;
            }
        }
        return false;
    };
    std::size_t start = 0;
    while (start < text.size() && separates(text[start])) {
        ++start;
    }
    std::size_t end = start;
    while (end < text.size() && !separates(text[end])) {
        ++end;
    }
    const auto token = text.substr(start, end - start);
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
