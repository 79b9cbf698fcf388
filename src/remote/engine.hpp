#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace remote {

inline constexpr std::string_view kNotRemoteDesktop = "not the remote-desktop app";
inline constexpr std::string_view kEngineNotInstalled = "engine not installed";
inline constexpr std::string_view kBadPassword = "bad password";
inline constexpr std::string_view kEngineTimedOut = "the engine did not finish in time";

// The engine may take its time (a new password, a status that asks its service); a run that
// outlasts this is ended and answered as a failure.
inline constexpr std::chrono::milliseconds kEngineTimeLimit = std::chrono::minutes(10);

// The remote-desktop commands answer only in a build whose panel address names that app.
bool is_remote_desktop_role(std::string_view panel_start_url);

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
std::expected<std::string, std::string> run_engine(const std::string& engine, std::string_view flag,
                                                   std::chrono::milliseconds time_limit = kEngineTimeLimit);

// The engine's status output as EngineInfo: its first JSON line, with "installed" true and
// "id" kept only while the service runs.
nlohmann::json engine_info(std::string_view output);

// 8 to 128 bytes of UTF-8, at least 8 characters, none that a quote or a space could split.
bool is_acceptable_password(std::string_view password);

// The four commands' bodies; the panel address is the built-in one in the program.
std::expected<nlohmann::json, std::string> rd_info(std::string_view panel_start_url, const EngineSearch& search);
std::expected<nlohmann::json, std::string> rd_start(std::string_view panel_start_url, const EngineSearch& search);
std::expected<nlohmann::json, std::string> rd_set_password(std::string_view panel_start_url, const EngineSearch& search,
                                                           std::string_view password);
std::expected<nlohmann::json, std::string> rd_new_password(std::string_view panel_start_url,
                                                           const EngineSearch& search);

}  // namespace remote
