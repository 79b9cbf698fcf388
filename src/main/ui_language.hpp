#pragma once

#include "platform/environment.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Reads one environment variable; absent is nothing. The program reads its own environment
// (platform::environment_variable), tests a table.
using EnvReader = std::function<std::optional<std::string>(const std::string& name)>;

// The locale names that decide the user's message language, most wanted
// first: the LANGUAGE list (unless the locale is C or POSIX, as gettext does),
// else the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
std::vector<std::string> ui_locales(const EnvReader& env = platform::environment_variable);

// The primary language subtag of a locale name ("fa_IR.UTF-8" → "fa").
std::string primary_language(std::string_view locale);

// The locales as language tags for the web views ("fa_IR.UTF-8" → "fa-IR");
// C and POSIX give none.
std::vector<std::string> preferred_web_languages(const EnvReader& env = platform::environment_variable);

}  // namespace shell
