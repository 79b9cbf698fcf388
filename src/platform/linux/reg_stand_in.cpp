#include "platform/linux/reg_stand_in.hpp"

namespace platform {

namespace {

bool is_installer_language_query(const std::vector<std::string>& args) {
    return args.size() == 4 && args[0] == "query" && args[1].starts_with("HKCU\\Software\\") && args[2] == "/v" &&
           args[3] == "Installer Language";
}

}  // namespace

RunResult reg_stand_in(const std::vector<std::string>& args) {
    if (is_installer_language_query(args)) {
        return RunResult{1, "", "ERROR: The system was unable to find the specified registry key or value.\r\n", false};
    }
    return RunResult{1, "", "ERROR: Invalid syntax.\r\n", false};
}

}  // namespace platform
