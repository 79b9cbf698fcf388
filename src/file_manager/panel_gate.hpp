#pragma once

#include "context/app_config.hpp"

#include <expected>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace fm {

inline constexpr std::string_view kGateRefusal = "file commands are only available in the File Manager app";

// The gate of every file command, on the built-in panel address unless a test names another.
[[nodiscard]] std::expected<void, std::string> require_file_manager_app(
    std::string_view panel_start_url = context::panel_start_url());

// The gate, then the NUL test of every page-sent path or name, before any of them reaches a system
// call (which would cut the text at the NUL and act on another item).
[[nodiscard]] std::expected<void, std::string> admit(std::string_view panel_start_url,
                                                     std::initializer_list<std::string_view> texts);
[[nodiscard]] std::expected<void, std::string> admit(std::string_view panel_start_url,
                                                     const std::vector<std::string>& texts, std::string_view more = {});

// The built-in panel address of this build.
std::string_view built_in_panel_url();

}  // namespace fm
