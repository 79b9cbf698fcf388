#pragma once

#include <expected>
#include <string>

namespace fm {

// What a failed copy leaves: what was copied before the failure, or nothing.
enum class Partial { keep, remove };

// Copies a file, or a folder with everything below it depth first in reading order, following
// links and never replacing an item, to the first free name for target, and answers that name.
// The top item is made exclusively: where another item takes the name first, the next free one
// is used. Each folder gets its source's permission bits (never setuid, setgid or sticky) as far
// as the umask allows. The first failure ends the copy. A link back to the copied folder, to one
// above it or to a folder of the copy itself is a loop: the copy ends with the link-loop error and
// removes what it wrote.
std::expected<std::string, std::string> copy_path_recursive(const std::string& source, const std::string& target,
                                                            Partial partial);

}  // namespace fm
