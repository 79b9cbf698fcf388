#include "platform/shells.hpp"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace platform {
namespace {

std::string account_shell() {
    passwd entry{};
    passwd* found = nullptr;
    std::array<char, 4096> buffer{};
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_shell == nullptr) {
        return {};
    }
    return found->pw_shell;
}

}  // namespace

std::vector<ShellRow> shell_table() {
    std::vector<ShellRow> rows;
    if (const std::string login = account_shell(); !login.empty()) {
        rows.push_back({"login", "shell-login", {login}, false});
    }
    rows.push_back({"bash", "shell-bash", {"/bin/bash", "/usr/bin/bash"}, false});
    rows.push_back({"zsh", "shell-zsh", {"/bin/zsh", "/usr/bin/zsh"}, false});
    rows.push_back({"fish", "shell-fish", {"/usr/bin/fish"}, false});
    rows.push_back({"pwsh", "shell-ps7", {"/usr/bin/pwsh", "/opt/microsoft/powershell/7/pwsh"}, false});
    // POSIX promises this one.
    rows.push_back({"sh", "shell-sh", {"/bin/sh"}, true});
    return rows;
}

std::string default_shell() {
    if (const char* shell = std::getenv("SHELL"); shell != nullptr && *shell != '\0') {
        return shell;
    }
    if (std::string login = account_shell(); !login.empty()) {
        return login;
    }
    return "/bin/sh";
}

}  // namespace platform
