#include "file_manager/panel_gate.hpp"

#include "base/nul_text.hpp"
#include "context/app_config.hpp"
#include "context/panel_gate.hpp"

namespace fm {

std::expected<void, std::string> require_file_manager_app(std::string_view panel_start_url) {
    return context::require_panel_app("app/file-manager", kGateRefusal, panel_start_url);
}

namespace {

template <class Texts>
[[nodiscard]] std::expected<void, std::string> admit_texts(std::string_view panel_start_url, const Texts& texts,
                                                           std::string_view more) {
    if (auto gate = require_file_manager_app(panel_start_url); !gate) {
        return gate;
    }
    bool nul = base::contains_nul(more);
    for (const auto& text : texts) {
        nul = nul || base::contains_nul(text);
    }
    if (nul) {
        return std::unexpected(std::string(base::kNulInTextRefusal));
    }
    return {};
}

}  // namespace

std::expected<void, std::string> admit(std::string_view panel_start_url,
                                       std::initializer_list<std::string_view> texts) {
    return admit_texts(panel_start_url, texts, {});
}

std::expected<void, std::string> admit(std::string_view panel_start_url, const std::vector<std::string>& texts,
                                       std::string_view more) {
    return admit_texts(panel_start_url, texts, more);
}

std::string_view built_in_panel_url() {
    return context::panel_start_url();
}

}  // namespace fm
