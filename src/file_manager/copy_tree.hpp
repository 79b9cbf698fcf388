#pragma once

#include <expected>
#include <string>

namespace fm {

// Copies a file, or a folder with everything below it depth first in reading order, following
// links and never replacing a file. The first failure ends the copy; what was copied stays.
// A folder met again on its own descent, or one of the copy's own new folders, ends it with the
// link-loop error, so no copy can chase itself.
[[nodiscard]] std::expected<void, std::string> copy_path_recursive(const std::string& source,
                                                                   const std::string& target);

}  // namespace fm
