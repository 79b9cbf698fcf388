/*
 * Builds the address that hands a desktop sign-in to the browser. session_url percent-encodes both
 * the ticket and the target into the query of the hand-off page, so a "&" or "#" inside either
 * cannot end its parameter early.
 */
#include "shared_signin/handoff.hpp"

#include "base/ascii.hpp"
#include "shared_signin/api_client.hpp"

namespace shared_signin {
namespace {

bool is_unreserved(char c) {
    return base::is_ascii_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string percent_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte such as 0xE9 would be negative and the shift below would
        // index before kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (is_unreserved(c)) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::string next_path(std::string_view address) {
    std::string_view rest = base::trim_ascii_space(address);
    if (const auto scheme_end = rest.find("://"); scheme_end != std::string_view::npos) {
        rest.remove_prefix(scheme_end + 3);
    }
    const auto start = rest.find_first_of("/?#");
    if (start == std::string_view::npos) {
        return "/";
    }
    std::string path(rest.substr(start));
    if (path.front() != '/') {
        path.insert(0, "/");
    }
    while (path.starts_with("//")) {
        path.erase(0, 1);
    }
    return path;
}

std::string session_url(std::string_view ticket, std::string_view next) {
    return std::string(signin_api_origin()) + "/api/sso/session?ticket=" + percent_encode(ticket) +
           "&next=" + percent_encode(next);
}

}  // namespace shared_signin
