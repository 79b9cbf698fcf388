#pragma once

#include "base/guarded.hpp"
#include "context/app_config.hpp"
#include "framework/app.hpp"
#include "platform/pty.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>

namespace terminal {

inline constexpr std::string_view kBusy = "busy";
inline constexpr std::string_view kNoSuchTerminal = "no such terminal";

// One running terminal. Its output belongs to the session's reader thread.
struct PtySession {
    platform::PtyMaster master;  // resizes; releasing it wakes the reader
    platform::PtyWriter writer;
    platform::PtyChild child;

    PtySession(platform::PtyMaster m, platform::PtyWriter w, platform::PtyChild c)
        : master(std::move(m)), writer(std::move(w)), child(std::move(c)) {}
    PtySession(PtySession&&) = default;
    PtySession& operator=(PtySession&&) = default;
    // Releases the terminal, then its input, then the program.
    ~PtySession();
};

struct Sessions {
    std::unordered_map<std::uint32_t, PtySession> sessions;
    std::uint32_t next_id = 0;
};

// Every terminal of the application behind one lock. An exception that leaves a locked
// section breaks it for good and the commands answer "busy".
struct SessionTable {
    base::Guarded<Sessions> guarded;
};

// Registers the session under the next id and answers it. After the counter wraps, ids
// still in use are skipped so that no running session is replaced.
std::uint32_t insert_session(Sessions& sessions, PtySession session);

// The gate, then the lock.
[[nodiscard]] std::expected<base::Guarded<Sessions>::Locked, std::string> lock_for_command(
    SessionTable& table, std::string_view panel_start_url);

// Registers an empty table when the built-in panel address names the Terminal app.
void register_session_table(framework::App& app, std::string_view panel_start_url = context::panel_start_url());

}  // namespace terminal
