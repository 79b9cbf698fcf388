/*
 * Builds and checks addresses of the program's own pages. Parsing is left to base::parse_url, and
 * text it cannot parse is neither local nor of the same origin as anything.
 */
#include "framework/local_origin.hpp"

#include "base/url.hpp"

namespace framework {

std::string local_page_url(std::string_view page) {
    return std::string(kLocalScheme) + "://" + std::string(kLocalHost) + "/" + std::string(page);
}

std::string_view local_asset_path(std::string_view request_path) {
    return request_path.empty() || request_path == "/" ? "/index.html" : request_path;
}

bool is_local_url(std::string_view url) {
    const auto parsed = base::parse_url(url);
    return parsed && parsed->scheme == kLocalScheme && parsed->host == kLocalHost;
}

bool same_origin(std::string_view a, std::string_view b) {
    const auto first = base::parse_url(a);
    const auto second = base::parse_url(b);
    return first && second && first->scheme == second->scheme && first->host == second->host &&
           first->port == second->port;
}

}  // namespace framework
