#include "signin/signout_watch.hpp"

#include "base/url.hpp"
#include "shared_signin/signout_marker.hpp"
#include "signin/last_signout.hpp"
#include "signin/signin_log.hpp"

namespace signin {

std::optional<std::string> loadable_address(std::string_view text) {
    return base::parse_url(text) ? std::optional<std::string>(text) : std::nullopt;
}

bool sync_signout(ResettableWindow& window, std::string_view panel_url, const std::string& dir) {
    const std::int64_t marker = shared_signin::read_signed_out_at(dir);
    if (!claim_signout(marker)) {
        return window.exists();
    }
    log_line("signed out elsewhere: clearing this app's cookies and showing the sign-in wall");
    auto address = loadable_address(panel_url);
    const bool navigating = address.has_value();
    const bool handed_over = window.clear_data_and_load(std::move(address));
    return navigating ? handed_over : window.exists();
}

}  // namespace signin
