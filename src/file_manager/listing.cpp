#include "file_manager/listing.hpp"

#include "base/expected.hpp"
#include "base/unicode_lower.hpp"
#include "base/utf8.hpp"
#include "file_manager/file_entry.hpp"
#include "file_manager/path_text.hpp"

#include <algorithm>
#include <utility>

namespace fm {
namespace {

struct SortKey {
    // 0 for a folder, 1 for a file, 2 for a missing or odd "dir" value.
    int rank;
    // std::string compares its chars as unsigned bytes, as the order needs.
    std::string name;

    auto operator<=>(const SortKey&) const = default;
};

SortKey sort_key(const nlohmann::json& entry) {
    SortKey key{2, {}};
    if (const auto dir = entry.find("dir"); dir != entry.end() && dir->is_boolean()) {
        key.rank = dir->get<bool>() ? 0 : 1;
    }
    if (const auto name = entry.find("name"); name != entry.end() && name->is_string()) {
        key.name = base::unicode_lower(name->get_ref<const std::string&>());
    }
    return key;
}

}  // namespace

std::vector<nlohmann::json> list_entries(platform::FolderReading& reading, std::string_view folder) {
    std::vector<nlohmann::json> entries;
    while (const auto entry = reading.next()) {
        if (auto described = file_entry(join_path(folder, entry->name))) {
            entries.push_back(std::move(*described));
        }
    }
    return entries;
}

void sort_listing(std::vector<nlohmann::json>& entries) {
    // The keys are made once per entry, not once per comparison.
    std::vector<std::pair<SortKey, nlohmann::json*>> keyed;
    keyed.reserve(entries.size());
    for (auto& entry : entries) {
        keyed.emplace_back(sort_key(entry), &entry);
    }
    std::ranges::stable_sort(keyed, {}, &std::pair<SortKey, nlohmann::json*>::first);
    std::vector<nlohmann::json> sorted;
    sorted.reserve(entries.size());
    for (auto& item : keyed) {
        sorted.push_back(std::move(*item.second));
    }
    entries = std::move(sorted);
}

std::expected<nlohmann::json, std::string> fm_list(const std::string& path, std::string_view panel_start_url) {
    if (auto checked = admit(panel_start_url, {path}); !checked) {
        return base::error_of(std::move(checked));
    }
    auto reading = platform::FolderReading::open(path);
    if (!reading) {
        return base::error_of(std::move(reading));
    }
    auto entries = list_entries(*reading, path);
    sort_listing(entries);
    const auto parent = parent_path(path);
    return nlohmann::json{
        {"entries", std::move(entries)},
        {"parent", parent ? nlohmann::json(base::lossy_utf8(*parent)) : nlohmann::json(nullptr)},
        {"path", base::lossy_utf8(path)},
    };
}

}  // namespace fm
