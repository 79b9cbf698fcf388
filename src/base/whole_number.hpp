#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string_view>
#include <system_error>

namespace base {

// The whole text as a number of type T in the given base: digits only, with a
// leading "-" where T is signed. Nothing for an empty text, a text with anything
// else in it (space, "+", "0x") or a value that T cannot hold.
template <std::integral T>
std::optional<T> whole_number(std::string_view text, int base = 10) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace base
