#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The user folders set in user-dirs.dirs text, by key ("XDG_DESKTOP_DIR"), with "$HOME" replaced by
// home. Lines that are not a quoted absolute or "$HOME" value are left out.
std::map<std::string, std::string, std::less<>> parse_user_dirs(std::string_view text, std::string_view home);

// The same from $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when unset), read on every call; empty
// when the file is missing.
std::map<std::string, std::string, std::less<>> read_user_dirs(std::string_view home);

// Mount points of the volumes a user mounts (below /media, /run/media and /mnt) in mountinfo
// order, each once.
std::vector<std::string> user_mount_points(std::string_view mountinfo_text);

// The same from this process's /proc/self/mountinfo.
std::vector<std::string> read_user_mount_points();

}  // namespace platform
