#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace platform {

// What PowerShell's ConvertTo-Json prints for a list: nothing for no items, the bare item for
// one, an array for more. The stand-ins print their lists this way so that the commands parse
// the same shapes as on Windows.
std::string convert_to_json(const nlohmann::ordered_json& items);

}  // namespace platform
