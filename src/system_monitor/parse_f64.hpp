#pragma once

#include <optional>
#include <string_view>

namespace sysmon {

// A decimal number with optional sign, fraction and exponent, or inf, infinity or nan in any
// letter case, with white space around it; correctly rounded. Anything else gives nothing.
std::optional<double> parse_f64(std::string_view text);

}  // namespace sysmon
