#include "file_manager/panel_gate.hpp"

#include "base/nul_text.hpp"

namespace fm {

namespace {

template <class Texts>
[[nodiscard]] std::expected<void, std::string> admit_texts(std::string_view panel_start_url, const Texts& texts,
                                                           std::string_view more) {
    if (auto gate = context::require_panel_app(kPanelApp, panel_start_url); !gate) {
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

}  // namespace fm
