#pragma once

#include <nlohmann/json.hpp>

#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace shell {

// Where the running program's executable is; tests pass a stand-in.
using FindExecutable = std::function<std::expected<std::string, std::string>()>;

// Starts a further copy of the program on another panel page of the panel
// server's host. The copy gets the parsed address as its one argument and is
// not waited for.
[[nodiscard]] std::expected<nlohmann::json, std::string> tolvi_open_app_window(std::string_view url,
                                                                               std::string_view panel_start_url,
                                                                               const FindExecutable& own_executable);

}  // namespace shell
