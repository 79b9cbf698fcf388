#include "platform/linux/cmd_start_stand_in.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cstdlib>
#include <memory>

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
    struct stat info {};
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

namespace {

RunResult not_recognized(const std::vector<std::string>& args) {
    return RunResult{1, "",
                     "'" + (args.empty() ? std::string() : args[0]) +
                         "' is not recognized as an internal "
                         "or external command,\noperable program or batch file.\n",
                     false};
}

}  // namespace

RunResult cmd_stand_in(const std::vector<std::string>& args, const RunOptions& options) {
    // cmd reads its switches in any letter case.
    if (args.size() < 4 || (args[0] != "/c" && args[0] != "/C") || args[1] != "start" || !args[2].empty()) {
        return not_recognized(args);
    }
    const bool wait = args[3] == "/wait";
    const std::size_t target = wait ? 4 : 3;
    if (target >= args.size()) {
        return not_recognized(args);
    }
    const std::vector<std::string> extra(args.begin() + static_cast<std::ptrdiff_t>(target) + 1, args.end());
    StartPlan plan = start_plan(args[target]);
    // A bare program name such as msiexec is started by its name, the way start finds it on the path.
    if (wait && plan.program == "/bin/sh" && args[target].find_first_of("/ ") == std::string::npos) {
        plan = {args[target], {}};
    }
    // Switches go to a program that runs by itself; a document opened by its viewer takes none.
    if (plan.program != "xdg-open") {
        plan.args.insert(plan.args.end(), extra.begin(), extra.end());
    }
    if (!wait) {
        const auto started = spawn_detached(plan.program, plan.args);
        if (!started) {
            return RunResult{1, "", started.error() + "\n", false};
        }
        if (options.on_start) {
            options.on_start(*started, plan.program);
        }
        return RunResult{0, "", "", false};
    }
    // start /wait waits as long as the program runs, and its output is not cmd's to keep; whose
    // program it is stays as cmd's caller said.
    RunOptions waited = options;
    waited.time_limit = kNoTimeLimit;
    waited.inherit_output = true;
    waited.stdin_text.reset();
    const auto ran = run_and_wait(plan.program, plan.args, waited);
    if (!ran) {
        return RunResult{1, "", ran.error() + "\n", false};
    }
    return RunResult{ran->exit_code, "", "", false};
}

}  // namespace platform
