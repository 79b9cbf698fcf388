/*
 * Builds the address that turns a ticket into a browser session on the sign-in API's origin.
 * next_path reduces a full page address to the path to open afterwards, and session_url encodes
 * ticket and path into the query. session_url does not shorten what it is given, so a full address
 * goes through next_path first.
 */
#include "handoff.hpp"

#include "api_client.hpp"

namespace shared_signin {
namespace {

bool is_unreserved(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

std::string_view trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

std::string percent_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Without the cast a byte above 0x7F could be negative and index outside kHex. The byte
        // 0xC3 becomes "%C3".
        const auto byte = static_cast<unsigned char>(c);
        if (is_unreserved(byte)) {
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
    std::string_view rest = trim(address);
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
    // A browser reads a leading "//" as the start of a host name, so just one slash is kept.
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
