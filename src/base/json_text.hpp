#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace base {

// Compact JSON text. Invalid UTF-8 inside strings becomes U+FFFD instead of
// throwing, so one odd name from the system cannot fail a whole answer;
// NaN and infinity are written as null.
std::string to_json_text(const nlohmann::json& value);
std::string to_json_text(const nlohmann::ordered_json& value);

}  // namespace base
