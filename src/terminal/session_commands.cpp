#include "terminal/session_commands.hpp"

#include <algorithm>

namespace terminal {

std::expected<nlohmann::json, std::string> pty_write(SessionTable& table, std::uint32_t id, std::string_view data,
                                                     std::string_view panel_start_url,
                                                     std::chrono::milliseconds bound) {
    auto locked = lock_for_command(table, panel_start_url);
    if (!locked) {
        return std::unexpected(std::move(locked.error()));
    }
    const auto session = (*locked)->sessions.find(id);
    if (session == (*locked)->sessions.end()) {
        return std::unexpected(std::string(kNoSuchTerminal));
    }
    // A terminal has nothing to flush: what was written has reached it.
    if (auto written = session->second.writer.write_all(data, bound); !written) {
        return std::unexpected(std::move(written.error()));
    }
    return nullptr;
}

std::expected<nlohmann::json, std::string> pty_resize(SessionTable& table, std::uint32_t id, std::uint16_t cols,
                                                      std::uint16_t rows, std::string_view panel_start_url) {
    auto locked = lock_for_command(table, panel_start_url);
    if (!locked) {
        return std::unexpected(std::move(locked.error()));
    }
    const auto session = (*locked)->sessions.find(id);
    if (session == (*locked)->sessions.end()) {
        return std::unexpected(std::string(kNoSuchTerminal));
    }
    const platform::PtySize size{std::max<std::uint16_t>(rows, 2), std::max<std::uint16_t>(cols, 10)};
    if (auto resized = session->second.master.resize(size); !resized) {
        return std::unexpected(std::move(resized.error()));
    }
    return nullptr;
}

std::expected<nlohmann::json, std::string> pty_kill(SessionTable& table, std::uint32_t id,
                                                    std::string_view panel_start_url) {
    auto locked = lock_for_command(table, panel_start_url);
    if (!locked) {
        return std::unexpected(std::move(locked.error()));
    }
    if (auto session = (*locked)->sessions.extract(id)) {
        session.mapped().child.kill();
    }
    return nullptr;
}

}  // namespace terminal
