#include "file_manager/changes.hpp"

#include "base/expected.hpp"
#include "file_manager/free_name.hpp"
#include "file_manager/path_text.hpp"
#include "platform/files.hpp"
#include "platform/process_control.hpp"
#include "platform/trash.hpp"

#include <algorithm>

namespace fm {
namespace {

// Kept to the Windows set on every system, so that names stay portable.
constexpr std::string_view kForbiddenInName = "\\:*?\"<>|";

[[nodiscard]] std::expected<nlohmann::json, std::string> path_answer(const std::string& path) {
    return nlohmann::json{{"path", path}};
}

// Makes a new file or folder at the first free name for path, and answers where.
[[nodiscard]] std::expected<nlohmann::json, std::string> make_at_free_name(
    const std::string& path, std::string_view panel_start_url,
    std::expected<void, std::string> (*make)(const std::string& target)) {
    if (auto checked = admit(panel_start_url, {path}); !checked) {
        return base::error_of(std::move(checked));
    }
    // "/" or "a/.." would give the new item a made-up name beside the folder they stand for.
    if (!ends_in_a_name(path)) {
        return std::unexpected(std::string(kBadSource));
    }
    const std::string target = free_target_name(path);
    if (auto made = make(target); !made) {
        return base::error_of(std::move(made));
    }
    return path_answer(target);
}

}  // namespace

std::expected<nlohmann::json, std::string> fm_new_file(const std::string& path, std::string_view panel_start_url) {
    return make_at_free_name(path, panel_start_url, platform::create_new_file);
}

std::expected<nlohmann::json, std::string> fm_mkdir(const std::string& path, std::string_view panel_start_url) {
    return make_at_free_name(path, panel_start_url, platform::make_folders);
}

std::expected<nlohmann::json, std::string> fm_rename(const std::string& path, const std::string& name,
                                                     std::string_view panel_start_url) {
    if (auto checked = admit(panel_start_url, {path, name}); !checked) {
        return base::error_of(std::move(checked));
    }
    if (name.empty() || name.find('/') != std::string::npos ||
        name.find_first_of(kForbiddenInName) != std::string::npos) {
        return std::unexpected("invalid name");
    }
    const std::string target = replace_last_component(path, name);
    if (platform::target_metadata(target)) {
        return std::unexpected("a file with this name already exists");
    }
    if (auto renamed = platform::rename_no_replace(path, target); !renamed) {
        return platform::text_of(std::move(renamed));
    }
    return path_answer(target);
}

std::expected<nlohmann::json, std::string> fm_trash(const std::vector<std::string>& paths,
                                                    std::string_view panel_start_url) {
    if (auto checked = admit(panel_start_url, paths); !checked) {
        return base::error_of(std::move(checked));
    }
    // "." or "a/.." would send the folder they stand for to the trash, which no page asked for.
    if (!std::ranges::all_of(paths, ends_in_a_name)) {
        return std::unexpected(std::string(kBadSource));
    }
    if (auto trashed = platform::move_to_trash(paths); !trashed) {
        return platform::text_of(std::move(trashed));
    }
    return nlohmann::json{{"done", paths.size()}};
}

std::expected<nlohmann::json, std::string> fm_open(const std::string& path, std::string_view panel_start_url) {
    if (auto checked = admit(panel_start_url, {path}); !checked) {
        return base::error_of(std::move(checked));
    }
    if (auto started = platform::open_file(path); !started) {
        return base::error_of(std::move(started));
    }
    return nullptr;
}

}  // namespace fm
