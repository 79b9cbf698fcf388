#pragma once

#include "platform/spawn.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct AutostartFolder {
    std::string path;
    bool user = false;  // the user's own folder rather than a system-wide one
};

// $XDG_CONFIG_HOME/autostart (or ~/.config/autostart) first, then each of $XDG_CONFIG_DIRS
// (or /etc/xdg) with /autostart.
std::vector<AutostartFolder> autostart_folders();

// The XDG autostart entries as Win32_StartupCommand lists them: Name, Command, Location and
// User. A file of an earlier folder hides a file of the same name in a later one, and a file
// marked Hidden removes the entry.
nlohmann::ordered_json autostart_entries(const std::vector<AutostartFolder>& folders,
                                         const std::optional<std::string>& user_name);

// What the start-up entries script prints.
RunResult run_startup_script();

}  // namespace platform
