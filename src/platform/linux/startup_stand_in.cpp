#include "platform/linux/startup_stand_in.hpp"

#include "base/utf8.hpp"
#include "platform/home.hpp"
#include "platform/linux/script_output.hpp"
#include "platform/linux/text_file.hpp"
#include "platform/process_owners.hpp"

#include <glib.h>

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

namespace platform {
namespace {

constexpr const char* kGroup = "Desktop Entry";
// Desktop entries are a few lines; anything longer is not one.
constexpr std::size_t kEntryLimit = 1024 * 1024;

std::optional<std::string> key_text(GKeyFile* file, const char* key, bool localised) {
    g_autofree gchar* value = localised ? g_key_file_get_locale_string(file, kGroup, key, nullptr, nullptr)
                                        : g_key_file_get_string(file, kGroup, key, nullptr);
    if (value == nullptr) {
        return std::nullopt;
    }
    return base::lossy_utf8(value);
}

std::vector<std::string> desktop_files(const std::string& folder) {
    std::vector<std::string> names = linux_files::folder_entries(folder);
    std::erase_if(names, [](const std::string& name) { return name.size() <= 8 || !name.ends_with(".desktop"); });
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> current_user_name() {
    const auto name = account_name(::geteuid());
    return name ? std::optional(base::lossy_utf8(*name)) : std::nullopt;
}

}  // namespace

std::vector<AutostartFolder> autostart_folders() {
    std::vector<AutostartFolder> folders;
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    const auto home = home_env();
    if (config_home != nullptr && config_home[0] == '/') {
        folders.push_back({std::string(config_home) + "/autostart", true});
    } else if (home && home->starts_with('/')) {
        folders.push_back({*home + "/.config/autostart", true});
    }
    const char* config_dirs = std::getenv("XDG_CONFIG_DIRS");
    std::string_view dirs = config_dirs != nullptr && config_dirs[0] != '\0' ? config_dirs : "/etc/xdg";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
        if (dir.starts_with('/')) {
            folders.push_back({std::string(dir) + "/autostart", false});
        }
    }
    return folders;
}

nlohmann::ordered_json autostart_entries(const std::vector<AutostartFolder>& folders,
                                         const std::optional<std::string>& user_name) {
    auto entries = nlohmann::ordered_json::array();
    std::set<std::string> seen;
    for (const auto& folder : folders) {
        for (const auto& file_name : desktop_files(folder.path)) {
            if (!seen.insert(file_name).second) {
                continue;
            }
            // Read through the regular-file reader, so a FIFO or device named *.desktop is passed over.
            const auto text = linux_files::read_text(folder.path + "/" + file_name, kEntryLimit);
            g_autoptr(GKeyFile) file = g_key_file_new();
            if (!text || !g_key_file_load_from_data(file, text->data(), text->size(), G_KEY_FILE_NONE, nullptr) ||
                g_key_file_get_boolean(file, kGroup, "Hidden", nullptr)) {
                continue;
            }
            const auto command = key_text(file, "Exec", false);
            const auto name = key_text(file, "Name", true);
            nlohmann::ordered_json entry;
            entry["Name"] = name.value_or(file_name.substr(0, file_name.size() - 8));
            entry["Command"] = command ? nlohmann::ordered_json(*command) : nlohmann::ordered_json(nullptr);
            entry["Location"] = base::lossy_utf8(folder.path);
            entry["User"] = folder.user && user_name ? nlohmann::ordered_json(*user_name)
                                                     : nlohmann::ordered_json(nullptr);
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

RunResult run_startup_script() {
    return RunResult{0, convert_to_json(autostart_entries(autostart_folders(), current_user_name())), "", false};
}

}  // namespace platform
