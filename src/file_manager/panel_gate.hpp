#pragma once

#include "context/panel_gate.hpp"

#include <expected>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace fm {

// The file commands answer only in the File Manager app's build.
inline constexpr context::PanelApp kPanelApp{"app/file-manager",
                                             "file commands are only available in the File Manager app"};

// The gate, then the NUL test of every page-sent path or name, before any of them reaches a system
// call (which would cut the text at the NUL and act on another item).
[[nodiscard]] std::expected<void, std::string> admit(std::string_view panel_start_url,
                                                     std::initializer_list<std::string_view> texts);
[[nodiscard]] std::expected<void, std::string> admit(std::string_view panel_start_url,
                                                     const std::vector<std::string>& texts, std::string_view more = {});

}  // namespace fm
