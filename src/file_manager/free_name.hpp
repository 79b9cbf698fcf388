#pragma once

#include "platform/change_failure.hpp"

#include <expected>
#include <functional>
#include <string>

namespace fm {

// The path itself when nothing is there (links followed); otherwise the first of "stem (2).ext"
// up to "stem (9999).ext" that is free, or the path itself when all of them are taken.
std::string free_target_name(const std::string& path);

// Creates an item with create, which never replaces one, at the first free name for path, and
// answers that name. A name that is taken at the creation (by another process since the test, or
// by a link that leads nowhere) is passed over for the next free one.
[[nodiscard]] std::expected<std::string, platform::ChangeFailure> create_at_free_name(
    const std::string& path,
    const std::function<std::expected<void, platform::ChangeFailure>(const std::string&)>& create);

}  // namespace fm
