#include "file_manager/copy_tree.hpp"

#include "base/expected.hpp"
#include "base/os_error.hpp"
#include "file_manager/free_name.hpp"
#include "file_manager/path_text.hpp"
#include "platform/files.hpp"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace fm {
namespace {

using FolderId = std::pair<dev_t, ino_t>;

FolderId id_of(const platform::FileMetadata& metadata) {
    return {metadata.device, metadata.inode};
}

// The folder and every folder above it, by where its links lead.
std::set<FolderId> folder_and_above(const std::string& folder) {
    std::set<FolderId> ids;
    std::optional<std::string> at = platform::real_path(folder);
    while (at) {
        if (const auto metadata = platform::target_metadata(*at)) {
            ids.insert(id_of(*metadata));
        }
        at = *at == "/" ? std::nullopt : parent_path(*at);
    }
    return ids;
}

// One folder being copied: its names were read in full and the folder closed before descending,
// so a deep tree holds no descriptors.
struct Level {
    std::string source;
    std::string target;
    FolderId id;
    std::vector<platform::FolderEntry> entries;
    std::size_t next = 0;
    // The permission bits to give the copy once it is filled, where they would not let it be filled.
    std::optional<std::uint32_t> permissions_after;
};

class TreeCopy {
public:
    explicit TreeCopy(const std::string& source) : outside_(folder_and_above(source)) {}

    // Fills the new folder target with everything below source.
    std::expected<void, std::string> fill(std::string source, std::string target, FolderId id) {
        if (auto opened = open(std::move(source), std::move(target), id); !opened) {
            return opened;
        }
        return run();
    }

    bool looped() const { return looped_; }

private:
    std::expected<void, std::string> open(std::string source, std::string target, FolderId id) {
        const auto created = platform::own_metadata(target);
        if (!created) {
            return base::error_of(created);
        }
        made_.insert(id_of(*created));
        std::optional<std::uint32_t> permissions_after;
        // This user fills the copy, so it must be writable and searchable until it is full.
        constexpr std::uint32_t kFillable = 0300;
        if ((created->permissions & kFillable) != kFillable) {
            if (auto opened = platform::set_permissions(target, created->permissions | kFillable); !opened) {
                return opened;
            }
            permissions_after = created->permissions;
        }
        auto entries = platform::read_folder(source);
        if (!entries) {
            return base::error_of(std::move(entries));
        }
        levels_.push_back({std::move(source), std::move(target), id, std::move(*entries), 0, permissions_after});
        return {};
    }

    std::expected<void, std::string> run() {
        while (!levels_.empty()) {
            Level& level = levels_.back();
            if (level.next == level.entries.size()) {
                if (level.permissions_after) {
                    if (auto closed = platform::set_permissions(level.target, *level.permissions_after); !closed) {
                        return closed;
                    }
                }
                levels_.pop_back();
                continue;
            }
            const std::string& name = level.entries[level.next++].name;
            std::string source = join_path(level.source, name);
            std::string target = join_path(level.target, name);
            const auto metadata = platform::target_metadata(source);
            if (!metadata) {
                return base::error_of(metadata);
            }
            if (!metadata->folder) {
                if (auto copied = platform::copy_file_no_replace(source, target); !copied) {
                    return platform::text_of(std::move(copied));
                }
                continue;
            }
            const FolderId id = id_of(*metadata);
            const bool on_descent = std::ranges::any_of(levels_, [&](const Level& open) { return open.id == id; });
            if (on_descent || outside_.contains(id) || made_.contains(id)) {
                looped_ = true;
                return std::unexpected(base::os_error_text(ELOOP));
            }
            if (auto made = platform::make_new_folder(target, metadata->permissions); !made) {
                return platform::text_of(std::move(made));
            }
            if (auto opened = open(std::move(source), std::move(target), id); !opened) {
                return opened;
            }
        }
        return {};
    }

    // The copied folder and every folder above it: a link to one of them is a loop from the start.
    std::set<FolderId> outside_;
    std::vector<Level> levels_;
    // The folders this copy made or filled; the walk must never read them as source.
    std::set<FolderId> made_;
    bool looped_ = false;
};

}  // namespace

std::expected<std::string, std::string> copy_path_recursive(const std::string& source, const std::string& target,
                                                            Partial partial) {
    const auto metadata = platform::target_metadata(source);
    if (!metadata) {
        return base::error_of(metadata);
    }
    if (!metadata->folder) {
        return create_at_free_name(
            target, [&](const std::string& name) { return platform::copy_file_no_replace(source, name); });
    }
    if (const auto above = parent_path(target); above && !above->empty()) {
        if (auto made = platform::make_folders(*above); !made) {
            return base::error_of(std::move(made));
        }
    }
    auto made = create_at_free_name(
        target, [&](const std::string& name) { return platform::make_new_folder(name, metadata->permissions); });
    if (!made) {
        return made;
    }
    TreeCopy copy(source);
    if (auto filled = copy.fill(source, *made, id_of(*metadata)); !filled) {
        if (partial == Partial::remove || copy.looped()) {
            base::log_dropped("fm copy: remove the unfinished copy", platform::as_text(platform::remove_tree(*made)));
        }
        return base::error_of(std::move(filled));
    }
    return made;
}

}  // namespace fm
