#pragma once

#include <string_view>

namespace context {

// Whether the caller is the program's own page: the window labelled "main"
// showing a local page, or an https page on the built-in panel address's host
// (port, path and the rest are not compared).
bool is_own_page(std::string_view window_label, std::string_view page_url, std::string_view built_in_panel_url);

}  // namespace context
