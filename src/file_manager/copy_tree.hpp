#pragma once

#include "platform/tree_copy.hpp"

#include <expected>
#include <string>

namespace fm {

// A copy whose top item is made at a free name and not yet filled.
struct StartedCopy {
    platform::TreeCopy copy;
    std::string path;
};

// Opens the source and makes its top item at the first free name for target, never replacing an
// item: where another item takes the name first, the next free one is used. For a folder, the
// missing folders above the target are made first.
[[nodiscard]] std::expected<StartedCopy, std::string> start_copy(const std::string& source, const std::string& target,
                                                                 platform::CopyRules rules);

// Copies a file, or a folder with everything below it depth first in reading order, by the copy
// command's rules, to the first free name for target, and answers that name. The first failure
// ends the copy and what was copied before it stays, except after a loop or any other failure
// with the link-loop error, which leaves nothing written.
[[nodiscard]] std::expected<std::string, std::string> copy_path_recursive(const std::string& source,
                                                                          const std::string& target);

}  // namespace fm
