#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// A parsed URL as browsers see it. Text fields hold their serialised,
// percent-encoded form.
struct Url {
    std::string scheme;  // lower-case, without ':'
    std::string username, password;
    std::string host;                   // lower-case, punycode, dotted IPv4 or [IPv6]
    std::optional<std::uint16_t> port;  // absent when it is the scheme's default
    std::string path;                   // "/a/b", or the opaque path of a URL such as "javascript:x"
    std::string query;                  // without '?'
    std::string fragment;               // without '#'
    bool has_host = false;              // "file:///x" has an empty host, "javascript:x" none
    bool has_opaque_path = false;
    bool has_query = false;
    bool has_fragment = false;

    bool is_special() const;
    std::string href() const;
    // "scheme://host[:port]" for http, https, ws, wss and ftp; "null" otherwise.
    std::string origin() const;
};

// Parses `input` by the WHATWG URL rules, relative to `base` when given.
// The error text names the kind of failure.
[[nodiscard]] std::expected<Url, std::string> parse_url(std::string_view input, const Url* base = nullptr);

}  // namespace base
