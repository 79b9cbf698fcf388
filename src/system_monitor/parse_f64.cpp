/*
 * Turns user or file text into a double in stages: white space and one sign come off, the named
 * values are tried, and only text that passes a strict grammar check reaches the number
 * conversion. The sign is put back at the end, so the stages between see unsigned text. A literal
 * outside the range of double takes a second route through strtod.
 */
#include "system_monitor/parse_f64.hpp"

#include "base/ascii.hpp"
#include "system_monitor/white_space.hpp"

#include <locale.h>
#include <stdlib.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace sysmon {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// digits[.digits*]|.digits, then an optional exponent, and nothing after it.
bool is_decimal_literal(std::string_view text) {
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // an empty text fail.
    std::size_t i = 0;
    std::size_t integer_digits = 0;
    while (i < text.size() && is_digit(text[i])) {
        ++i;
        ++integer_digits;
    }
    std::size_t fraction_digits = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) {
            ++i;
            ++fraction_digits;
        }
    }
    if (integer_digits + fraction_digits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        std::size_t exponent_digits = 0;
        while (i < text.size() && is_digit(text[i])) {
            ++i;
            ++exponent_digits;
        }
        // An exponent mark needs at least one digit, so "1e" and "1e+" are refused instead of
        // being read as 1.
        if (exponent_digits == 0) {
            return false;
        }
    }
    return i == text.size();
}

// strtod in the C locale, for values beyond the range of from_chars: it rounds an overflow to
// infinity and an underflow to zero or a subnormal, as the nearest value requires.
double c_locale_strtod(std::string_view text) {
    static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // strtod needs a terminating zero, which a view does not promise, hence the copy.
    const std::string copy(text);
    return ::strtod_l(copy.c_str(), nullptr, c_locale);
}

}  // namespace

std::optional<double> parse_f64(std::string_view text) {
    text = trim_white_space(text);
    bool negative = false;
    // from_chars takes no leading plus, so the sign is removed here. Just one is: "+-5" still
    // starts with a sign afterwards and fails the literal check.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    double value = 0;
    if (base::equals_ignoring_ascii_case(text, "inf") || base::equals_ignoring_ascii_case(text, "infinity")) {
        value = std::numeric_limits<double>::infinity();
    } else if (base::equals_ignoring_ascii_case(text, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else if (is_decimal_literal(text)) {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars leaves `value` unchanged when out of range, so without this branch "1e400"
        // would answer 0 instead of infinity.
        if (ec == std::errc::result_out_of_range) {
            value = c_locale_strtod(text);
        } else if (ec != std::errc{} || end != text.data() + text.size()) {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    // Negating, rather than subtracting from zero, keeps the sign of zero: "-0" gives -0.0.
    return negative ? -value : value;
}

}  // namespace sysmon
