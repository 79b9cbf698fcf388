#pragma once

#include "file_manager/panel_gate.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace fm {

// {"path"} of an empty file made under the first free name; folders above it are not made.
[[nodiscard]] std::expected<nlohmann::json, std::string> fm_new_file(
    const std::string& path, std::string_view panel_start_url = context::panel_start_url());

// {"path"} of a folder made under the first free name, with every missing folder above it.
[[nodiscard]] std::expected<nlohmann::json, std::string> fm_mkdir(
    const std::string& path, std::string_view panel_start_url = context::panel_start_url());

// {"path"} after renaming the item in its folder; never replaces what has the new name.
[[nodiscard]] std::expected<nlohmann::json, std::string> fm_rename(
    const std::string& path, const std::string& name, std::string_view panel_start_url = context::panel_start_url());

// {"done": n} after sending every path to the trash, in order.
[[nodiscard]] std::expected<nlohmann::json, std::string> fm_trash(
    const std::vector<std::string>& paths, std::string_view panel_start_url = context::panel_start_url());

// Hands the path to the desktop's file opener and answers null without waiting for it.
[[nodiscard]] std::expected<nlohmann::json, std::string> fm_open(
    const std::string& path, std::string_view panel_start_url = context::panel_start_url());

}  // namespace fm
