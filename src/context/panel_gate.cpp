#include "context/panel_gate.hpp"

namespace context {

bool names_panel_app(std::string_view app_path, std::string_view panel_start_url) {
    return panel_start_url.find(app_path) != std::string_view::npos;
}

std::expected<void, std::string> require_panel_app(std::string_view app_path, std::string_view refusal,
                                                   std::string_view panel_start_url) {
    if (!names_panel_app(app_path, panel_start_url)) {
        return std::unexpected(std::string(refusal));
    }
    return {};
}

}  // namespace context
