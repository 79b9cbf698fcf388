#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "context/panel_gate.hpp"

namespace remote {

inline constexpr std::string_view kEngineNotInstalled = "engine not installed";
inline constexpr std::string_view kBadPassword = "bad password";
inline constexpr std::string_view kEngineTimedOut = "the engine did not finish in time";

// The engine may take its time (a new password, a status that asks its service); a run that
// outlasts this is ended and answered as a failure.
inline constexpr std::chrono::milliseconds kEngineTimeLimit = std::chrono::minutes(10);

// The remote-desktop commands answer only in the Remote Desktop app's build.
inline constexpr context::PanelApp kPanelApp{"app/remote-desktop", "not the remote-desktop app"};

// Where the engine may be installed: beside the program, then under the program folders.
struct EngineSearch {
    std::optional<std::string> own_executable;
    std::optional<std::string> program_files;
    std::optional<std::string> program_w6432;
};

// The places of this process: its own executable and the ProgramFiles variables.
EngineSearch engine_search();

// The first engine that exists as a regular file.
std::optional<std::string> find_engine(const EngineSearch& search);

// Runs the engine with one flag and answers its output, trimmed; the exit status is ignored.
// An engine that outlasts the time limit is ended and answers kEngineTimedOut.
[[nodiscard]] std::expected<std::string, std::string> run_engine(
    const std::string& engine, std::string_view flag, std::chrono::milliseconds time_limit = kEngineTimeLimit);

// The engine's status output as EngineInfo: its first JSON line, with "installed" true and
// "id" kept only while the service runs.
nlohmann::json engine_info(std::string_view output);

// 8 to 128 bytes of UTF-8, at least 8 characters, none that a quote or a space could split.
bool is_acceptable_password(std::string_view password);

// The four commands' bodies; the panel address is the built-in one but in tests.
[[nodiscard]] std::expected<nlohmann::json, std::string> rd_info(
    const EngineSearch& search, std::string_view panel_start_url = context::panel_start_url());
[[nodiscard]] std::expected<nlohmann::json, std::string> rd_start(
    const EngineSearch& search, std::string_view panel_start_url = context::panel_start_url());
[[nodiscard]] std::expected<nlohmann::json, std::string> rd_set_password(
    const EngineSearch& search, std::string_view password,
    std::string_view panel_start_url = context::panel_start_url());
[[nodiscard]] std::expected<nlohmann::json, std::string> rd_new_password(
    const EngineSearch& search, std::string_view panel_start_url = context::panel_start_url());

}  // namespace remote
