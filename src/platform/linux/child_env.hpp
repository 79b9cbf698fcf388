#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using Overrides = std::vector<std::pair<std::string, std::string>>;

// This process's environment now, one "NAME=value" text per variable.
std::vector<std::string> own_environment();

// The environment this process was started with (see keep_start_environment), or the one of
// the moment where it was not kept.
std::vector<std::string> start_environment();

// The environment with these variables set, replacing the values it has.
std::vector<std::string> environment_with(const std::vector<std::string>& base, const Overrides& overrides);

// The value of the variable in an environment built by environment_with.
std::optional<std::string_view> environment_value(const std::vector<std::string>& env, std::string_view name);

// The same search as execvp: each entry of the PATH text in turn, an empty entry meaning the
// current folder; the first executable regular file wins.
std::optional<std::string> find_on_path(std::string_view name, std::string_view path_list);

// The NUL-ended pointers that execve takes, into texts that outlive them.
std::vector<char*> pointers_to(std::vector<std::string>& texts);

}  // namespace platform
