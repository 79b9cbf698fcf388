#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace base {

// Compact JSON text. Invalid UTF-8 inside strings becomes U+FFFD instead of
// throwing, so one odd name from the system cannot fail a whole answer;
// NaN and infinity are written as null.
std::string to_json_text(const nlohmann::json& value);
std::string to_json_text(const nlohmann::ordered_json& value);

// JSON text written already, carried as a value: a large answer written straight to text is not
// built as a tree only to be dumped. to_json_text gives the text back unchanged.
nlohmann::json dumped_json(const std::string& text);

}  // namespace base
