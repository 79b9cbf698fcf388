#pragma once

#include <string>

namespace fm {

// The path itself when nothing is there (links followed); otherwise the first of "stem (2).ext"
// up to "stem (9999).ext" that is free, or the path itself when all of them are taken.
std::string free_target_name(const std::string& path);

}  // namespace fm
