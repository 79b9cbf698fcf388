#pragma once

#include "context/app_config.hpp"
#include "terminal/session_table.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace terminal {

// How long a write may wait for a program that reads no input. The window waits with it,
// so it is short; the session stays and the page may write again.
inline constexpr std::chrono::milliseconds kWriteBound{5000};

// Types the bytes into the session unchanged; answers null.
[[nodiscard]] std::expected<nlohmann::json, std::string> pty_write(
    SessionTable& table, std::uint32_t id, std::string_view data, std::chrono::milliseconds bound = kWriteBound,
    std::string_view panel_start_url = context::panel_start_url());

// Resizes the session's terminal to at least 10 columns and 2 rows; answers null.
[[nodiscard]] std::expected<nlohmann::json, std::string> pty_resize(
    SessionTable& table, std::uint32_t id, std::uint16_t cols, std::uint16_t rows,
    std::string_view panel_start_url = context::panel_start_url());

// How long the programs of a killed session have to end on the hang-up before they are killed.
inline constexpr std::chrono::milliseconds kHangUpGrace{1000};

// Removes the session and hangs up its terminal, as closing a terminal window does: the
// shell and its jobs end, what is left of them after kHangUpGrace is killed. Answers null
// at once, also for an unknown id. The session's reader then ends by itself and sends
// "pty-exit".
[[nodiscard]] std::expected<nlohmann::json, std::string> pty_kill(
    SessionTable& table, std::uint32_t id, std::string_view panel_start_url = context::panel_start_url());

}  // namespace terminal
