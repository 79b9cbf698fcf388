#include "terminal/session_table.hpp"

#include "base/expected.hpp"
#include "terminal/panel_gate.hpp"

#include <memory>

namespace terminal {

PtySession::~PtySession() {
    master = {};
    writer = {};
    child.release();
}

std::uint32_t insert_session(Sessions& sessions, PtySession session) {
    do {
        ++sessions.next_id;
    } while (sessions.sessions.contains(sessions.next_id));
    sessions.sessions.emplace(sessions.next_id, std::move(session));
    return sessions.next_id;
}

std::expected<base::Guarded<Sessions>::Locked, std::string> lock_for_command(SessionTable& table,
                                                                             std::string_view panel_start_url) {
    if (auto gate = context::require_panel_app(kPanelApp, panel_start_url); !gate) {
        return base::error_of(std::move(gate));
    }
    auto locked = table.guarded.lock();
    if (!locked) {
        return std::unexpected(std::string(kBusy));
    }
    return std::move(*locked);
}

void register_session_table(framework::App& app, std::string_view panel_start_url) {
    if (context::names_panel_app(kPanelApp, panel_start_url)) {
        app.states().manage(std::make_shared<SessionTable>());
    }
}

}  // namespace terminal
