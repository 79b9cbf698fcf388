#pragma once

#include <string_view>

namespace platform {

// True when the path's metadata can be read, following links; a folder counts.
// A path with a NUL names nothing: a system call would test a shorter one.
bool path_exists(std::string_view path);

// True when the path names a folder, following links.
bool is_folder(std::string_view path);

}  // namespace platform
