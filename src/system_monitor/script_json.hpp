#pragma once

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

namespace sysmon {

// Exactly one JSON value surrounded only by white space, nested at most 128 levels deep;
// anything else, the empty text included, gives an empty array.
nlohmann::json parse_script_json(std::string_view output);

// The rows under `key`: an array's elements, nothing for a missing key or null, and the one
// value otherwise, since PowerShell writes a list of one as the bare item.
std::vector<nlohmann::json> json_as_array(const nlohmann::json& document, std::string_view key);

}  // namespace sysmon
