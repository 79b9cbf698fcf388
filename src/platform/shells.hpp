#pragma once

#include <string>
#include <vector>

namespace platform {

// One kind of shell that a terminal can run.
struct ShellRow {
    std::string id;
    std::string name;  // the key that names the kind of shell
    // Where it may be installed, the first existing one wins.
    std::vector<std::string> paths;
    // Listed with its first path without a test.
    bool always = false;
};

// The shells to offer, in their order: the user's login shell, bash, zsh,
// fish, PowerShell and, always, the POSIX shell.
std::vector<ShellRow> shell_table();

// The shell a terminal runs when none is named: SHELL when set and not empty,
// else the user's login shell from the account database, else /bin/sh.
std::string default_shell();

}  // namespace platform
