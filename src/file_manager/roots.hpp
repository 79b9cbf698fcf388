#pragma once

#include "file_manager/panel_gate.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>

namespace fm {

// {"drives", "places", "sep"}: home always, then the user folders that exist; the root, then the
// mounted user volumes that can be read.
[[nodiscard]] std::expected<nlohmann::json, std::string> fm_roots(
    std::string_view panel_start_url = context::panel_start_url());

}  // namespace fm
