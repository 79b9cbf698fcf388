#pragma once

#include "file_manager/panel_gate.hpp"
#include "platform/files.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace fm {

// The record of each entry of an open folder reading, in reading order; entries that cannot be
// described are left out.
std::vector<nlohmann::json> list_entries(platform::FolderReading& reading, std::string_view folder);

// Folders first, then names by their Unicode lower case compared as UTF-8 bytes. A stable sort,
// so entries whose keys tie keep the reading order.
void sort_listing(std::vector<nlohmann::json>& entries);

// {"entries", "parent", "path"} of one folder.
[[nodiscard]] std::expected<nlohmann::json, std::string> fm_list(
    const std::string& path, std::string_view panel_start_url = context::panel_start_url());

}  // namespace fm
