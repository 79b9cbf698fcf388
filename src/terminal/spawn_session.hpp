#pragma once

#include "context/app_config.hpp"
#include "framework/app.hpp"
#include "platform/pty.hpp"
#include "terminal/session_table.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace terminal {

// At least 10 columns and 2 rows; 100 by 30 when not given.
platform::PtySize terminal_size(std::optional<std::uint16_t> cols, std::optional<std::uint16_t> rows);

// The one argument that the shell's text asks for, by its ending in any letter case:
// "-NoLogo" for PowerShell, "/k" for cmd, none for anything else.
std::optional<std::string> shell_argument(std::string_view program);

// The given folder when it is one, else the home folder when HOME is set, else none.
std::optional<std::string> working_folder(const std::optional<std::string>& cwd);

// Starts a shell on a new terminal, registers the session and starts its output thread;
// answers {"id", "shell"}. A spawn that fails takes no id and leaves no process behind; a
// shell or folder with a NUL in it is refused before anything is opened.
[[nodiscard]] std::expected<nlohmann::json, std::string> spawn_session(
    framework::App& app, SessionTable& table, const std::optional<std::string>& shell,
    const std::optional<std::string>& cwd, std::optional<std::uint16_t> cols, std::optional<std::uint16_t> rows,
    std::string_view panel_start_url = context::panel_start_url());

}  // namespace terminal
