#include "terminal/panel_gate.hpp"

namespace terminal {

bool names_terminal_app(std::string_view panel_start_url) {
    return panel_start_url.find("app/terminal") != std::string_view::npos;
}

std::expected<void, std::string> require_terminal_app(std::string_view panel_start_url) {
    if (!names_terminal_app(panel_start_url)) {
        return std::unexpected(std::string(kGateRefusal));
    }
    return {};
}

}  // namespace terminal
