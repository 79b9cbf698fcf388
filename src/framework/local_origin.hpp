#pragma once

#include <string>
#include <string_view>

namespace framework {

// The program's own pages are served under this scheme and host, and only
// pages there count as local: a host name alone never makes a page local.
inline constexpr std::string_view kLocalScheme = "tolvi";
inline constexpr std::string_view kLocalHost = "localhost";

// "tolvi://localhost/<page>" for a page of the asset table.
std::string local_page_url(std::string_view page);

// The asset path that a request path of the local origin is served from: the bare origin
// is the main page, "/index.html"; any other path is its own.
std::string_view local_asset_path(std::string_view request_path);

// Whether the address is on the local scheme and host.
bool is_local_url(std::string_view url);

// Whether two addresses share scheme, host and port.
bool same_origin(std::string_view a, std::string_view b);

}  // namespace framework
