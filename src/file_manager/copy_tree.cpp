#include "file_manager/copy_tree.hpp"

#include "base/os_error.hpp"
#include "file_manager/path_text.hpp"
#include "platform/files.hpp"

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>
#include <vector>

namespace fm {
namespace {

using FolderId = std::pair<dev_t, ino_t>;

FolderId id_of(const platform::FileMetadata& metadata) {
    return {metadata.device, metadata.inode};
}

// One folder being copied: its names were read in full and the folder closed before descending,
// so a deep tree holds no descriptors.
struct Level {
    std::string source;
    std::string target;
    FolderId id;
    std::vector<platform::FolderEntry> entries;
    std::size_t next = 0;
};

class TreeCopy {
public:
    std::expected<void, std::string> enter(std::string source, std::string target, FolderId id) {
        const bool on_descent = std::ranges::any_of(levels_, [&](const Level& level) { return level.id == id; });
        if (on_descent || made_.contains(id)) {
            return std::unexpected(base::os_error_text(ELOOP));
        }
        if (auto made = platform::make_folders(target); !made) {
            return made;
        }
        if (const auto created = platform::target_metadata(target)) {
            made_.insert(id_of(*created));
        }
        auto entries = platform::read_folder(source);
        if (!entries) {
            return std::unexpected(std::move(entries.error()));
        }
        levels_.push_back({std::move(source), std::move(target), id, std::move(*entries), 0});
        return {};
    }

    std::expected<void, std::string> run() {
        while (!levels_.empty()) {
            Level& level = levels_.back();
            if (level.next == level.entries.size()) {
                levels_.pop_back();
                continue;
            }
            const std::string& name = level.entries[level.next++].name;
            std::string source = join_path(level.source, name);
            std::string target = join_path(level.target, name);
            const auto metadata = platform::target_metadata(source);
            if (!metadata) {
                return std::unexpected(metadata.error());
            }
            auto copied = metadata->folder ? enter(std::move(source), std::move(target), id_of(*metadata))
                                           : platform::copy_file_no_replace(source, target);
            if (!copied) {
                return copied;
            }
        }
        return {};
    }

private:
    std::vector<Level> levels_;
    // The folders this copy made or filled; the walk must never read them as source.
    std::set<FolderId> made_;
};

}  // namespace

std::expected<void, std::string> copy_path_recursive(const std::string& source, const std::string& target) {
    const auto metadata = platform::target_metadata(source);
    if (!metadata) {
        return std::unexpected(metadata.error());
    }
    if (!metadata->folder) {
        return platform::copy_file_no_replace(source, target);
    }
    TreeCopy copy;
    if (auto entered = copy.enter(source, target, id_of(*metadata)); !entered) {
        return entered;
    }
    return copy.run();
}

}  // namespace fm
