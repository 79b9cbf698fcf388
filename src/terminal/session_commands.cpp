#include "terminal/session_commands.hpp"

#include "base/expected.hpp"

#include <algorithm>
#include <utility>

namespace terminal {
namespace {

// The gate, the lock and the session's lookup come first; the work then runs under the lock.
template <class Work>
[[nodiscard]] std::expected<nlohmann::json, std::string> on_session(SessionTable& table, std::uint32_t id,
                                                                    std::string_view panel_start_url, Work&& work) {
    auto locked = lock_for_command(table, panel_start_url);
    if (!locked) {
        return base::error_of(std::move(locked));
    }
    const auto session = (*locked)->sessions.find(id);
    if (session == (*locked)->sessions.end()) {
        return std::unexpected(std::string(kNoSuchTerminal));
    }
    if (std::expected<void, std::string> done = std::forward<Work>(work)(session->second); !done) {
        return base::error_of(std::move(done));
    }
    return nullptr;
}

}  // namespace

std::expected<nlohmann::json, std::string> pty_write(SessionTable& table, std::uint32_t id, std::string_view data,
                                                     std::chrono::milliseconds bound,
                                                     std::string_view panel_start_url) {
    // A terminal has nothing to flush: what was written has reached it.
    return on_session(table, id, panel_start_url,
                      [&](PtySession& session) { return session.writer.write_all(data, bound); });
}

std::expected<nlohmann::json, std::string> pty_resize(SessionTable& table, std::uint32_t id, std::uint16_t cols,
                                                      std::uint16_t rows, std::string_view panel_start_url) {
    const platform::PtySize size{std::max<std::uint16_t>(rows, 2), std::max<std::uint16_t>(cols, 10)};
    return on_session(table, id, panel_start_url, [&](PtySession& session) { return session.master.resize(size); });
}

std::expected<nlohmann::json, std::string> pty_kill(SessionTable& table, std::uint32_t id,
                                                    std::string_view panel_start_url) {
    auto locked = lock_for_command(table, panel_start_url);
    if (!locked) {
        return base::error_of(std::move(locked));
    }
    if (auto session = (*locked)->sessions.extract(id)) {
        PtySession& ended = session.mapped();
        ended.child.hang_up(ended.master, kHangUpGrace);
    }
    return nullptr;
}

}  // namespace terminal
