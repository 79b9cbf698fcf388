#pragma once

#include "context/app_config.hpp"
#include "platform/shells.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace terminal {

// One {"id", "name", "path"} per row in the table's order: a row's first existing path, or
// its first path without a test when it is always listed; a row with none is left out.
nlohmann::json probe_shells(std::span<const platform::ShellRow> table,
                            const std::function<bool(std::string_view)>& exists);

// {"shells": [...]} of the shells installed here.
[[nodiscard]] std::expected<nlohmann::json, std::string> pty_shells(
    std::string_view panel_start_url = context::panel_start_url());

}  // namespace terminal
