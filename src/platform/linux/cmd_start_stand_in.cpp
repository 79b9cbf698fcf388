#include "platform/linux/cmd_start_stand_in.hpp"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool has_scheme(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon < 2) {
        return false;
    }
    if (std::isalpha(static_cast<unsigned char>(text.front())) == 0) {
        return false;
    }
    for (const char c : text.substr(0, colon)) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '+' && c != '.' && c != '-') {
            return false;
        }
    }
    return true;
}

// An absolute path, so that a name beginning with "-" never reads as an option.
std::string absolute_path(std::string_view text) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(std::string(text).c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string(text);
}

}  // namespace

StartPlan start_plan(std::string_view text) {
    const std::string path(text);
    struct stat info{};
    if (::stat(path.c_str(), &info) == 0) {
        const std::string absolute = absolute_path(text);
        if (S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0) {
            return {absolute, {}};
        }
        return {"xdg-open", {absolute}};
    }
    if (has_scheme(text)) {
        return {"xdg-open", {path}};
    }
    return {"/bin/sh", {"-c", path}};
}

RunResult cmd_stand_in(const std::vector<std::string>& args) {
    if (args.size() != 4 || args[0] != "/c" || args[1] != "start" || !args[2].empty()) {
        return RunResult{1, "", "'" + (args.empty() ? std::string() : args[0]) + "' is not recognized as an internal "
                                "or external command,\noperable program or batch file.\n", false};
    }
    const auto plan = start_plan(args[3]);
    const auto started = spawn_detached(plan.program, plan.args);
    if (!started) {
        return RunResult{1, "", started.error() + "\n", false};
    }
    return RunResult{0, "", "", false};
}

}  // namespace platform
