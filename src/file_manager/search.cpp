#include "file_manager/search.hpp"

#include "base/expected.hpp"
#include "base/unicode_lower.hpp"
#include "base/utf8.hpp"
#include "file_manager/file_entry.hpp"
#include "file_manager/path_text.hpp"
#include "platform/files.hpp"

#include <vector>

namespace fm {
namespace {

struct Contents {
    std::uint64_t bytes = 0;
    std::uint64_t dirs = 0;
    std::uint64_t files = 0;
};

// Counts what lies below a folder by each entry's own metadata; links count as files.
Contents count_contents(const std::string& folder, std::uint64_t cap) {
    Contents contents;
    std::uint64_t examined = 0;
    std::vector<std::string> pending{folder};
    while (!pending.empty() && examined <= cap) {
        const std::string current = std::move(pending.back());
        pending.pop_back();
        auto reading = platform::FolderReading::open(current);
        if (!reading) {
            continue;
        }
        while (examined <= cap) {
            const auto entry = reading->next();
            if (!entry) {
                break;
            }
            if (++examined > cap) {
                break;
            }
            const auto own = reading->own_metadata_of(entry->name);
            if (!own) {
                continue;
            }
            if (own->folder) {
                ++contents.dirs;
                pending.push_back(join_path(current, entry->name));
            } else {
                ++contents.files;
                contents.bytes += own->size;
            }
        }
    }
    return contents;
}

}  // namespace

std::expected<nlohmann::json, std::string> fm_search(const std::string& root, const std::string& query,
                                                     std::optional<std::uint64_t> limit, const WalkCaps& caps,
                                                     std::string_view panel_start_url) {
    if (auto checked = admit(panel_start_url, {root}); !checked) {
        return base::error_of(std::move(checked));
    }
    const std::uint64_t max_matches = limit.value_or(kDefaultSearchLimit);
    const std::string needle = base::unicode_lower(query);
    std::vector<nlohmann::json> matches;
    std::uint64_t examined = 0;
    std::vector<std::string> pending{root};
    const auto stopped = [&] { return examined > caps.search_entries || matches.size() >= max_matches; };
    while (!pending.empty() && !stopped()) {
        const std::string current = std::move(pending.back());
        pending.pop_back();
        auto reading = platform::FolderReading::open(current);
        if (!reading) {
            continue;
        }
        while (!stopped()) {
            const auto entry = reading->next();
            if (!entry) {
                break;
            }
            ++examined;
            if (stopped()) {
                break;
            }
            const std::string path = join_path(current, entry->name);
            if (base::unicode_lower(base::lossy_utf8(entry->name)).find(needle) != std::string::npos) {
                if (auto described = file_entry(path)) {
                    matches.push_back(std::move(*described));
                }
            }
            if (entry->kind == platform::EntryKind::folder) {
                pending.push_back(path);
            }
        }
    }
    const bool complete = examined <= caps.search_entries && matches.size() < max_matches;
    return nlohmann::json{{"complete", complete}, {"entries", std::move(matches)}};
}

std::expected<nlohmann::json, std::string> fm_props(const std::string& path, const WalkCaps& caps,
                                                    std::string_view panel_start_url) {
    if (auto checked = admit(panel_start_url, {path}); !checked) {
        return base::error_of(std::move(checked));
    }
    auto entry = file_entry(path);
    if (!entry) {
        return std::unexpected("not found");
    }
    if (const auto target = platform::target_metadata(path); target && target->folder) {
        const Contents contents = count_contents(path, caps.props_entries);
        (*entry)["contains"] = {{"bytes", contents.bytes}, {"dirs", contents.dirs}, {"files", contents.files}};
    }
    return std::move(*entry);
}

}  // namespace fm
