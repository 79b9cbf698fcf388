#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

struct stat;

namespace platform {

// The user's temporary folder as GLib reports it (TMPDIR, else /tmp).
std::string temp_folder();

// A folder is ours when no other user could have placed it or may change what is in it: a
// real folder (the status of the name itself, not of a link's target) owned by this user
// with no group or other write access.
bool is_own_private_folder(const struct stat& info);

// Makes `path` (and missing parents) a folder that only this user can reach. The
// temporary folder is shared on Linux, so a folder that already exists must be a real
// folder owned by this user with no group or other write access; anything else answers
// the system's text for EACCES.
[[nodiscard]] std::expected<void, std::string> ensure_private_folder(const std::string& path);

// A new folder of this user's own under `parent`, with a unique name from the prefix.
[[nodiscard]] std::expected<std::string, std::string> make_private_subfolder(const std::string& parent,
                                                                             std::string_view prefix);

// Creates the file empty, or empties an existing one, mode 0600, never through a symbolic link.
[[nodiscard]] std::expected<void, std::string> create_empty_file(const std::string& path);

// Appends all bytes to an existing file, never creating it and never through a symbolic link.
[[nodiscard]] std::expected<void, std::string> append_to_file(const std::string& path, std::string_view bytes);

// Lets only this user run the file (mode 0700), as a downloaded program needs once it is checked.
[[nodiscard]] std::expected<void, std::string> make_runnable(const std::string& path);

// Deletes a file, or an empty folder; a name that is already gone counts as deleted.
[[nodiscard]] std::expected<void, std::string> remove_file(const std::string& path);
[[nodiscard]] std::expected<void, std::string> remove_empty_folder(const std::string& path);

// The length of a regular file that is not a symbolic link.
[[nodiscard]] std::expected<std::uint64_t, std::string> regular_file_size(const std::string& path);

}  // namespace platform
