#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quarn {

// The main programs of an install folder: ".exe" files that are not uninstallers, in byte
// order of their names.
std::vector<std::string> pick_program(const std::string& folder, std::vector<std::string> names);

// tolvi_quarn_launch: starts an installed family program, or the main program of its
// folder, with the desktop's opener. A file in the download folders is refused, so a page
// cannot stream a program there and start it unchecked.
[[nodiscard]] std::expected<nlohmann::json, std::string> launch_program(std::string_view path);

}  // namespace quarn
