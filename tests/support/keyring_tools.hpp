#pragma once

#include <cstdio>
#include <string>

namespace test_support {

// What a shell command prints on its standard output.
inline std::string command_output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            out += buffer;
        }
        ::pclose(pipe);
    }
    return out;
}

// Every entry of the shared record's two attributes, locked ones included.
inline std::size_t record_entries() {
    const std::string found = command_output(
        "secret-tool search --all service tolvi.desktop.signin account shared 2>&1");
    std::size_t count = 0;
    for (std::size_t at = found.find("[/"); at != std::string::npos; at = found.find("[/", at + 1)) {
        ++count;
    }
    return count;
}

// A record stored by another tool: secret-tool, as the README shows, into the default
// collection or the one named, with attributes of its own added.
inline void plant_record(const std::string& text, const std::string& more_attributes = "",
                         const std::string& collection = "") {
    const std::string into = collection.empty() ? "" : " --collection=" + collection;
    command_output("printf %s '" + text + "' | secret-tool store --label=planted" + into +
                   " service tolvi.desktop.signin account shared " + more_attributes);
}

// Locks the login keyring as a screen lock does; only a prompt unlocks it again.
inline void lock_login_keyring() {
    command_output(
        "dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets "
        "org.freedesktop.Secret.Service.Lock array:objpath:/org/freedesktop/secrets/collection/login");
}

}  // namespace test_support
