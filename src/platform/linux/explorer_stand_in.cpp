#include "platform/linux/explorer_stand_in.hpp"

#include "platform/files.hpp"

namespace platform {

std::string absolute_path_text(std::string_view path) {
    if (path.starts_with('/')) {
        return std::string(path);
    }
    std::string absolute = current_folder().value_or("/");
    if (!absolute.ends_with('/')) {
        absolute += '/';
    }
    absolute += path;
    return absolute;
}

RunResult explorer_stand_in(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return RunResult{1, "", "explorer.exe: expected one path\n", false};
    }
    const auto started = spawn_detached("xdg-open", {absolute_path_text(args[0])});
    if (!started) {
        return RunResult{1, "", started.error() + "\n", false};
    }
    return RunResult{0, "", "", false};
}

}  // namespace platform
