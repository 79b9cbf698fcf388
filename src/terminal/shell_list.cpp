#include "terminal/shell_list.hpp"

#include "base/expected.hpp"
#include "platform/file_status.hpp"
#include "terminal/panel_gate.hpp"

#include <algorithm>

namespace terminal {

nlohmann::json probe_shells(std::span<const platform::ShellRow> table,
                            const std::function<bool(std::string_view)>& exists) {
    nlohmann::json shells = nlohmann::json::array();
    for (const platform::ShellRow& row : table) {
        if (row.paths.empty()) {
            continue;
        }
        const auto found = row.always ? row.paths.begin() : std::ranges::find_if(row.paths, exists);
        if (found != row.paths.end()) {
            shells.push_back({{"id", row.id}, {"name", row.name}, {"path", *found}});
        }
    }
    return shells;
}

std::expected<nlohmann::json, std::string> pty_shells(std::string_view panel_start_url) {
    if (auto gate = context::require_panel_app(kPanelApp, panel_start_url); !gate) {
        return base::error_of(std::move(gate));
    }
    const std::vector<platform::ShellRow> table = platform::shell_table();
    return nlohmann::json{{"shells", probe_shells(table, platform::path_exists)}};
}

}  // namespace terminal
