#include "file_manager/roots.hpp"

#include "base/expected.hpp"
#include "base/utf8.hpp"
#include "file_manager/path_text.hpp"
#include "platform/files.hpp"
#include "platform/home.hpp"
#include "platform/places.hpp"

#include <array>

namespace fm {
namespace {

struct Place {
    std::string_view id;
    // The user-dirs key and the folder name that serves when none is set.
    std::string_view key;
    std::string_view folder;
};

constexpr std::array<Place, 6> kPlaces{{
    {"desktop", "XDG_DESKTOP_DIR", "Desktop"},
    {"documents", "XDG_DOCUMENTS_DIR", "Documents"},
    {"downloads", "XDG_DOWNLOAD_DIR", "Downloads"},
    {"pictures", "XDG_PICTURES_DIR", "Pictures"},
    {"music", "XDG_MUSIC_DIR", "Music"},
    {"videos", "XDG_VIDEOS_DIR", "Videos"},
}};

std::string_view without_trailing_separators(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) {
        path.remove_suffix(1);
    }
    return path;
}

bool is_existing_folder(const std::string& path) {
    const auto metadata = platform::target_metadata(path);
    return metadata && metadata->folder;
}

}  // namespace

std::expected<nlohmann::json, std::string> fm_roots(std::string_view panel_start_url) {
    if (auto gate = context::require_panel_app(kPanelApp, panel_start_url); !gate) {
        return base::error_of(std::move(gate));
    }
    std::string home = platform::home_env().value_or(std::string());
    if (!base::is_valid_utf8(home)) {
        home.clear();
    }
    nlohmann::json places = nlohmann::json::array({{{"id", "home"}, {"path", home}}});
    const auto configured = platform::read_user_dirs(home);
    for (const auto& place : kPlaces) {
        std::string path = join_path(home, place.folder);
        if (const auto set = configured.find(place.key); set != configured.end()) {
            // user-dirs names the home folder itself for a place it has turned off.
            if (without_trailing_separators(set->second) == without_trailing_separators(home)) {
                continue;
            }
            path = set->second;
        }
        if (is_existing_folder(path)) {
            places.push_back({{"id", place.id}, {"path", base::lossy_utf8(path)}});
        }
    }
    nlohmann::json drives = nlohmann::json::array({{{"name", "/"}, {"path", "/"}}});
    for (const auto& mount : platform::read_user_mount_points()) {
        if (platform::target_metadata(mount)) {
            const std::string text = base::lossy_utf8(mount);
            drives.push_back({{"name", text}, {"path", text}});
        }
    }
    return nlohmann::json{{"drives", std::move(drives)}, {"places", std::move(places)}, {"sep", "/"}};
}

}  // namespace fm
