#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::linux_files {

// Files larger than this are refused by read_text unless the caller gives its own limit.
inline constexpr std::size_t kTextFileLimit = 16 * 1024 * 1024;

// Reads a whole regular file; /proc and /sys files report a size of 0, so it reads until end
// of file. A FIFO, device or socket is refused (EINVAL, a folder EISDIR) without waiting for a writer, and a file
// longer than limit is refused (EFBIG). On failure it answers nothing and leaves errno set.
std::optional<std::string> read_text(const std::string& path, std::size_t limit = kTextFileLimit);

// read_text of a name relative to an open folder, opened with open_flags added (O_NOFOLLOW, say).
std::optional<std::string> read_text_at(int dir_fd, const char* name, std::size_t limit, int open_flags = 0);

// Writes all of bytes, retrying after interruptions. On failure it answers false and leaves errno set.
bool write_all(int fd, std::string_view bytes);

// Reads a small open file from its start with one pread into buffer, which grows and reads again
// only when the file fills it. On failure it answers nothing and leaves errno set.
std::optional<std::string_view> pread_whole(int fd, std::string& buffer);

// Reads a small file relative to an open directory with one pread into buffer, which grows and
// reads again from the start only when the file fills it; a short read is the whole file, as
// /proc and /sys generate their text at once. The answer points into buffer.
std::optional<std::string_view> read_into(int dir_fd, const char* name, std::string& buffer);

// The first line of a small file with its line end removed.
std::optional<std::string> read_line(const std::string& path);

// Reads a decimal integer file such as a sysfs attribute.
std::optional<long long> read_integer(const std::string& path);

// The names in a folder without "." and "..", in the order the file system gives; none when
// the folder cannot be read.
std::vector<std::string> folder_entries(const std::string& path);

}  // namespace platform::linux_files
