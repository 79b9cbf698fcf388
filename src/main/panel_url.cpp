#include "main/panel_url.hpp"

#include "base/url.hpp"
#include "base/utf8.hpp"

namespace shell {

std::string choose_panel_url(std::optional<std::string_view> first_argument, std::string_view built_in) {
    if (!first_argument || !base::is_valid_utf8(*first_argument)) {
        return std::string(built_in);
    }
    const auto candidate = base::parse_url(*first_argument);
    const auto reference = base::parse_url(built_in);
    if (!candidate || !reference) {
        return std::string(built_in);
    }
    if (candidate->scheme != "https" || candidate->host != reference->host) {
        return std::string(built_in);
    }
    return std::string(*first_argument);
}

}  // namespace shell
