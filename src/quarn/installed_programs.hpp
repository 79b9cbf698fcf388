#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace quarn {

// The text without the double quotes at either end, as Windows writes quoted paths.
std::string_view strip_double_quotes(std::string_view text);

// tolvi_quarn_installed: the family's installed programs as the uninstall-keys script
// lists them; every failure gives an empty array.
nlohmann::json installed_programs_job();

// The script's output: an array, or one object, each completed by fill_install_location.
nlohmann::json parse_installed_programs(std::string_view output);

// Gives a program without an install location the folder of its icon's program. Icons
// are Windows paths such as "C:\P\Tolvi\app.exe",0, so both separators count.
nlohmann::json fill_install_location(nlohmann::json program);

}  // namespace quarn
