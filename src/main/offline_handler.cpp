#include "main/offline_handler.hpp"

#include "base/expected.hpp"
#include "main/offline_page.hpp"

namespace shell {

framework::WindowResult install_offline_handler(const std::shared_ptr<framework::Window>& window, std::string title,
                                                std::string retry_url) {
    // The window keeps its handlers, so the handler must not keep the window.
    std::weak_ptr<framework::Window> weak = window;
    return window->on_load_failed(
        [weak, title = std::move(title), retry_url = std::move(retry_url)](const framework::LoadFailure& failure) {
            const int status = load_failure_status(failure);
            if (status == kLoadCancelled) {
                return true;
            }
            // A page whose web process kept dying was shown already: the retry brings it back, the
            // local page included, which the panel address would never be.
            const bool shown = failure.error_domain == framework::kWebProcessEndedDomain && !failure.url.empty();
            if (const auto target = weak.lock()) {
                base::log_dropped(
                    "offline page",
                    target->load_html(offline_page_html(title, status, shown ? failure.url : retry_url), std::nullopt));
            }
            return true;
        });
}

}  // namespace shell
