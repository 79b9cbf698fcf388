#pragma once

#include "file_manager/panel_gate.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace fm {

// True when dest is the source or lies in it, by the path texts or by where their links lead.
bool lies_in_source(const std::string& dest, const std::string& source);

// {"done": n} after copying each source into dest under a free name, in order; the first
// refusal or failure ends the command.
[[nodiscard]] std::expected<nlohmann::json, std::string> fm_copy(
    const std::vector<std::string>& sources, const std::string& dest,
    std::string_view panel_start_url = context::panel_start_url());

// The same, renaming each source to a free name; on another file system, copying it with what a
// rename keeps and then sending it to the trash. A failure leaves one whole copy: the source where
// it is whole, else the copy, whose place the failure text names.
[[nodiscard]] std::expected<nlohmann::json, std::string> fm_move(
    const std::vector<std::string>& sources, const std::string& dest,
    std::string_view panel_start_url = context::panel_start_url());

}  // namespace fm
