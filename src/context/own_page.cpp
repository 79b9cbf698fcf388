#include "context/own_page.hpp"

#include "base/url.hpp"
#include "framework/local_origin.hpp"

namespace context {

bool is_own_page(std::string_view window_label, std::string_view page_url, std::string_view built_in_panel_url) {
    if (window_label != "main") {
        return false;
    }
    const auto page = base::parse_url(page_url);
    if (!page) {
        return false;
    }
    if (page->scheme == framework::kLocalScheme && page->host == framework::kLocalHost) {
        return true;
    }
    const auto panel = base::parse_url(built_in_panel_url);
    return panel && page->scheme == "https" && page->host == panel->host;
}

}  // namespace context
