#pragma once

#include "base/unique_fd.hpp"
#include "platform/change_failure.hpp"

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// What the file commands know of one item. Errors are the system's error texts.
struct FileMetadata {
    bool folder = false;
    bool link = false;
    bool regular = false;
    // No write bit at all in the mode: the same answer for every user, root included.
    bool read_only = false;
    // The read, write and search bits of the mode, without setuid, setgid and sticky.
    std::uint32_t permissions = 0;
    std::uint64_t size = 0;
    // Seconds since 1970; the creation time is missing where the file system keeps none.
    std::optional<std::int64_t> created;
    std::int64_t modified = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

// Metadata of the item itself (a link describes the link) or of what its links lead to.
[[nodiscard]] std::expected<FileMetadata, std::string> own_metadata(const std::string& path);
[[nodiscard]] std::expected<FileMetadata, std::string> target_metadata(const std::string& path);

// The kind of a folder entry as the folder reading tells it, asking the file system only where
// the reading does not say.
enum class EntryKind { folder, link, other };

struct FolderEntry {
    std::string name;  // raw bytes
    EntryKind kind = EntryKind::other;
};

// One open folder reading, in the order the file system gives, without "." and "..".
class FolderReading {
public:
    [[nodiscard]] static std::expected<FolderReading, std::string> open(const std::string& path);
    // The folder open at folder_fd, read through a descriptor of its own, so the caller's stays as it is.
    [[nodiscard]] static std::expected<FolderReading, std::string> open_at(int folder_fd);
    FolderReading(FolderReading&& other) noexcept;
    FolderReading& operator=(FolderReading&& other) noexcept;
    FolderReading(const FolderReading&) = delete;
    FolderReading& operator=(const FolderReading&) = delete;
    ~FolderReading();

    // The next entry; nothing at the end, or when the reading fails.
    std::optional<FolderEntry> next();

    // Own metadata of an entry of this folder, read without building its path.
    [[nodiscard]] std::expected<FileMetadata, std::string> own_metadata_of(const std::string& name) const;

private:
    explicit FolderReading(void* dir) : dir_(dir) {}
    [[nodiscard]] static std::expected<FolderReading, std::string> open_folder(base::UniqueFd fd);
    void* dir_ = nullptr;
};

// Every entry of a folder, read to the end; the folder is closed before the answer.
[[nodiscard]] std::expected<std::vector<FolderEntry>, std::string> read_folder(const std::string& path);
[[nodiscard]] std::expected<std::vector<FolderEntry>, std::string> read_folder_at(int folder_fd);

// Creates an empty file where nothing exists; a link at the name is never followed.
[[nodiscard]] std::expected<void, std::string> create_new_file(const std::string& path);

// Creates the folder and every missing folder above it; an existing folder is fine.
[[nodiscard]] std::expected<void, std::string> make_folders(const std::string& path);

// Renames, never replacing an item that exists at the target. Two file systems fail with the
// reason std::errc::cross_device_link.
[[nodiscard]] std::expected<void, ChangeFailure> rename_no_replace(const std::string& from, const std::string& to);

// Removes a file, a link or a folder with everything below it, never following links; a folder
// owned by this user is made writable for the user first, as a read-only copy must go too.
// Nothing is touched when the folder holding the item is not writable; a later failure may leave
// part of the item.
[[nodiscard]] std::expected<void, ChangeFailure> remove_tree(const std::string& path);

// Reads at most max_bytes from the start of a file without waiting on a pipe or device.
[[nodiscard]] std::expected<std::string, std::string> read_head(const std::string& path, std::uint64_t max_bytes);

// Resolves every link, "." and ".." of an existing path.
std::optional<std::string> real_path(const std::string& path);

// The current folder, for making relative paths absolute.
std::optional<std::string> current_folder();

}  // namespace platform
