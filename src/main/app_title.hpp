#pragma once

#include "main/ui_language.hpp"

#include <string>

namespace shell {

inline constexpr std::string_view kPersianTitle = "پایشگرِ سامانه";
inline constexpr std::string_view kEnglishTitle = "System Monitor";

// The window title in the user's interface language, read anew at each call.
std::string app_title(const EnvReader& env = platform::environment_variable);

}  // namespace shell
