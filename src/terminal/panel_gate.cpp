#include "terminal/panel_gate.hpp"

#include "context/panel_gate.hpp"

namespace terminal {

namespace {

constexpr std::string_view kAppPath = "app/terminal";

}  // namespace

bool names_terminal_app(std::string_view panel_start_url) {
    return context::names_panel_app(kAppPath, panel_start_url);
}

std::expected<void, std::string> require_terminal_app(std::string_view panel_start_url) {
    return context::require_panel_app(kAppPath, kGateRefusal, panel_start_url);
}

}  // namespace terminal
