#pragma once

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
std::expected<FileMetadata, std::string> own_metadata(const std::string& path);
std::expected<FileMetadata, std::string> target_metadata(const std::string& path);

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
    static std::expected<FolderReading, std::string> open(const std::string& path);
    FolderReading(FolderReading&& other) noexcept;
    FolderReading& operator=(FolderReading&& other) noexcept;
    FolderReading(const FolderReading&) = delete;
    FolderReading& operator=(const FolderReading&) = delete;
    ~FolderReading();

    // The next entry; nothing at the end, or when the reading fails.
    std::optional<FolderEntry> next();

    // Own metadata of an entry of this folder, read without building its path.
    std::expected<FileMetadata, std::string> own_metadata_of(const std::string& name) const;

private:
    explicit FolderReading(void* dir) : dir_(dir) {}
    void* dir_ = nullptr;
};

// Every entry of a folder, read to the end; the folder is closed before the answer.
std::expected<std::vector<FolderEntry>, std::string> read_folder(const std::string& path);

// Creates an empty file where nothing exists; a link at the name is never followed.
std::expected<void, std::string> create_new_file(const std::string& path);

// Creates the folder and every missing folder above it; an existing folder is fine.
std::expected<void, std::string> make_folders(const std::string& path);

// Creates one folder where nothing exists, with the permission bits as far as the umask allows.
std::expected<void, ChangeFailure> make_new_folder(const std::string& path, std::uint32_t permissions);

// Sets the permission bits (never setuid, setgid or sticky), following links.
std::expected<void, std::string> set_permissions(const std::string& path, std::uint32_t permissions);

// Renames, never replacing an item that exists at the target. Two file systems fail with the
// reason std::errc::cross_device_link.
std::expected<void, ChangeFailure> rename_no_replace(const std::string& from, const std::string& to);

// Removes a file, a link or a folder with everything below it, never following links; a folder
// owned by this user is made writable for the user first, as a read-only copy must go too.
// Nothing is touched when the folder holding the item is not writable. A failure after the
// first removal is partly done.
std::expected<void, ChangeFailure> remove_tree(const std::string& path);

// The answer when a copy meets something that is neither a regular file, a folder nor a link.
inline constexpr std::string_view kSpecialFileRefusal = "cannot copy a special file";

// Copies one regular file (following links) to a target that must not exist yet, with its
// permission bits (never setuid, setgid or sticky) and last-write time. A partly written target
// is removed when the copy fails; a target that exists fails with std::errc::file_exists.
std::expected<void, ChangeFailure> copy_file_no_replace(const std::string& from, const std::string& to);

// Reads at most max_bytes from the start of a file without waiting on a pipe or device.
std::expected<std::string, std::string> read_head(const std::string& path, std::uint64_t max_bytes);

// Resolves every link, "." and ".." of an existing path.
std::optional<std::string> real_path(const std::string& path);

// The current folder, for making relative paths absolute.
std::optional<std::string> current_folder();

}  // namespace platform
