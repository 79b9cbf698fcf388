#include "main/readiness.hpp"

#include "base/expected.hpp"
#include "context/app_config.hpp"
#include "context/own_page.hpp"

namespace shell {

std::atomic<bool> page_ready_flag{false};

framework::Answer gate_show(framework::Host* host, const framework::Caller& caller) {
    if (!context::is_own_page(caller.window_label, caller.page_url, context::panel_start_url())) {
        return std::unexpected(std::string(kGateRefusal));
    }
    auto window = host == nullptr ? nullptr : host->window(caller.window_label);
    if (!window) {
        return std::unexpected(std::string(framework::kWindowGoneText));
    }
    if (auto shown = window->show(); !shown) {
        return base::error_of(std::move(shown));
    }
    return nullptr;
}

framework::Answer app_ready(const framework::Caller& caller) {
    if (!context::is_own_page(caller.window_label, caller.page_url, context::panel_start_url())) {
        return std::unexpected(std::string(kReadyRefusal));
    }
    page_ready_flag.exchange(true, std::memory_order_seq_cst);
    return nullptr;
}

}  // namespace shell
