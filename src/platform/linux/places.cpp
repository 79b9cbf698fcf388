#include "platform/places.hpp"

#include "base/ascii.hpp"
#include "base/lines.hpp"
#include "platform/linux/text_file.hpp"
#include "platform/volumes.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace platform {
namespace {

// The quoted value of a user-dirs line with its backslash escapes undone; nothing when unquoted.
std::optional<std::string> quoted_value(std::string_view text) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
        return std::nullopt;
    }
    text = text.substr(1, text.size() - 2);
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i;
        }
        value.push_back(text[i]);
    }
    return value;
}

}  // namespace

std::map<std::string, std::string, std::less<>> parse_user_dirs(std::string_view text, std::string_view home) {
    constexpr std::string_view kHome = "$HOME";
    std::map<std::string, std::string, std::less<>> dirs;
    base::for_each_line(text, [&](std::string_view untrimmed) {
        const std::string_view line = base::trim_ascii_space(untrimmed);
        const auto equals = line.find('=');
        if (line.starts_with('#') || equals == std::string_view::npos) {
            return;
        }
        auto value = quoted_value(base::trim_ascii_space(line.substr(equals + 1)));
        if (!value) {
            return;
        }
        if (value->starts_with(kHome) && (value->size() == kHome.size() || (*value)[kHome.size()] == '/')) {
            value->replace(0, kHome.size(), home);
        } else if (!value->starts_with('/')) {
            return;
        }
        dirs.insert_or_assign(std::string(base::trim_ascii_space(line.substr(0, equals))), std::move(*value));
    });
    return dirs;
}

std::map<std::string, std::string, std::less<>> read_user_dirs(std::string_view home) {
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is to be ignored.
    const std::string folder = config_home != nullptr && config_home[0] == '/' ? std::string(config_home)
                                                                               : std::string(home) + "/.config";
    const auto text = linux_files::read_text(folder + "/user-dirs.dirs");
    if (!text) {
        return {};
    }
    return parse_user_dirs(*text, home);
}

std::vector<std::string> user_mount_points(std::string_view mountinfo_text) {
    constexpr std::array<std::string_view, 3> kUserMountFolders{"/media/", "/run/media/", "/mnt/"};
    std::vector<std::string> mounts;
    base::for_each_line(mountinfo_text, [&](std::string_view line) {
        const auto entry = parse_mountinfo_line(line);
        if (!entry || std::ranges::find(mounts, entry->mount) != mounts.end()) {
            return;
        }
        const bool below = std::ranges::any_of(kUserMountFolders, [&](std::string_view folder) {
            return entry->mount.size() > folder.size() && entry->mount.starts_with(folder);
        });
        if (below) {
            mounts.push_back(entry->mount);
        }
    });
    return mounts;
}

std::vector<std::string> read_user_mount_points() {
    const auto text = linux_files::read_text("/proc/self/mountinfo");
    if (!text) {
        return {};
    }
    return user_mount_points(*text);
}

}  // namespace platform
