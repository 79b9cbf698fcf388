#include "file_manager/file_entry.hpp"

#include "base/unicode_lower.hpp"
#include "base/utf8.hpp"
#include "file_manager/path_text.hpp"

namespace fm {

std::uint64_t file_time_secs(std::optional<std::int64_t> seconds) {
    if (!seconds || *seconds < 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(*seconds);
}

std::string extension_of(std::string_view path) {
    const auto name = last_component(path);
    if (!name) {
        return {};
    }
    const auto extension = split_name(*name).extension;
    return extension ? base::unicode_lower(base::lossy_utf8(*extension)) : std::string();
}

std::optional<nlohmann::json> file_entry(const std::string& path) {
    const auto own = platform::own_metadata(path);
    if (!own) {
        return std::nullopt;
    }
    platform::FileMetadata effective = *own;
    if (own->link) {
        if (auto target = platform::target_metadata(path)) {
            effective = *target;
        }
    }
    const auto name = last_component(path);
    const bool dir = effective.folder && !effective.link;
    return nlohmann::json{
        {"created", file_time_secs(effective.created)},
        {"dir", dir},
        {"ext", extension_of(path)},
        {"hidden", name && name->starts_with('.')},
        {"link", own->link},
        {"modified", file_time_secs(effective.modified)},
        {"name", base::lossy_utf8(name ? *name : std::string_view(path))},
        {"path", base::lossy_utf8(path)},
        {"readonly", effective.read_only},
        {"size", dir ? 0 : effective.size},
    };
}

}  // namespace fm
