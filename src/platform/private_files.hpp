#pragma once

#include "base/unique_fd.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The user's temporary folder as GLib reports it (TMPDIR, else /tmp).
std::string temp_folder();

// Makes `path` (and missing parents) a folder that only this user can reach. The
// temporary folder is shared on Linux, so a folder that already exists must be a real
// folder owned by this user with no group or other write access; anything else answers
// the system's text for EACCES.
[[nodiscard]] std::expected<void, std::string> ensure_private_folder(const std::string& path);

// An open folder of this user's own in a place other users may reach (the runtime or the
// temporary folder). Its files are reached through the open folder by name only, never
// through a symbolic link, so nothing planted beside or inside it is followed.
class PrivateFolder {
public:
    // Opens the folder, making it as ensure_private_folder does when asked. It must be a
    // real folder, not a link, owned by this user and writable by no one else: another
    // answers the system's text for EACCES, a link the reason its opening failed.
    [[nodiscard]] static std::expected<PrivateFolder, std::string> open(const std::string& path, bool create);

    // Creates the file with mode 0600 and writes the text into it, but only when no entry of
    // that name exists: nothing then. The file is answered open, so that its inode cannot go
    // to another file while it is held.
    [[nodiscard]] std::expected<std::optional<base::UniqueFd>, std::string> create_new(std::string_view name,
                                                                                       std::string_view text) const;

    // When the entry of that name (not a link's target) was last modified; nothing when it
    // cannot be read.
    std::optional<std::chrono::system_clock::time_point> modified(std::string_view name) const;

    // Whether the entry of that name is still the open file.
    bool holds(std::string_view name, const base::UniqueFd& file) const;

    // Removes the entry of that name.
    [[nodiscard]] std::expected<void, std::string> remove(std::string_view name) const;

    // The text of a regular file of fewer than `cap` bytes; nothing when it is missing, not a
    // regular file, unreadable or not shorter.
    std::optional<std::string> read_small(std::string_view name, std::size_t cap) const;

    // Replaces the file with the text so that readers see the old or the new text, never a
    // part: the text goes to a temporary file of this process first, which is renamed over it.
    [[nodiscard]] std::expected<void, std::string> replace(std::string_view name, std::string_view text) const;

private:
    explicit PrivateFolder(base::UniqueFd fd) : fd_(std::move(fd)) {}
    base::UniqueFd fd_;
};

// A lock on a folder of ours that several copies of this program use: held shared by those
// that add an entry in steps, exclusive by one that clears entries out, so a clearing never
// meets an entry half made. Released when the object goes.
class FolderLock {
public:
    enum class Kind : std::uint8_t { shared, exclusive };

    // Waits for the lock; nothing when the folder cannot be opened (it is gone, say).
    [[nodiscard]] static std::optional<FolderLock> take(const std::string& path, Kind kind);

private:
    explicit FolderLock(base::UniqueFd fd) : fd_(std::move(fd)) {}
    base::UniqueFd fd_;
};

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
