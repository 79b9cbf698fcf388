#pragma once

#include <algorithm>
#include <string_view>

// Locale-independent ASCII case rules, for protocol words such as schemes and number names.
namespace base {

constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when text equals lower, a word already in lower case, ignoring ASCII case.
constexpr bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) { return ascii_lower(a) == b; });
}

constexpr bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view lower) {
    return text.size() >= lower.size() && equals_ignoring_ascii_case(text.substr(0, lower.size()), lower);
}

constexpr bool is_ascii_alnum(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The text without ASCII white space (space, tab, line feed, vertical tab, form feed, carriage return) at either end.
constexpr std::string_view trim_ascii_space(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

constexpr bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view lower) {
    return text.size() >= lower.size() && equals_ignoring_ascii_case(text.substr(text.size() - lower.size()), lower);
}

}  // namespace base
