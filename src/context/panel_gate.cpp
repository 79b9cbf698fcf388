#include "context/panel_gate.hpp"

namespace context {

bool names_panel_app(const PanelApp& app, std::string_view panel_start_url) {
    return panel_start_url.find(app.path) != std::string_view::npos;
}

std::expected<void, std::string> require_panel_app(const PanelApp& app, std::string_view panel_start_url) {
    if (!names_panel_app(app, panel_start_url)) {
        return std::unexpected(std::string(app.refusal));
    }
    return {};
}

}  // namespace context
