#pragma once

#include <optional>
#include <string>

namespace platform::linux_files {

// Reads a whole file; /proc and /sys files report a size of 0, so it reads until end of file.
// On failure it answers nothing and leaves errno set by the failing call.
std::optional<std::string> read_text(const std::string& path);

// The same, relative to an open directory.
std::optional<std::string> read_text_at(int dir_fd, const char* name);

// The first line of a small file with its line end removed.
std::optional<std::string> read_line(const std::string& path);

// Reads a decimal integer file such as a sysfs attribute.
std::optional<long long> read_integer(const std::string& path);

}  // namespace platform::linux_files
