#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace base {

// Parses the host part of a URL and returns it serialised: a lower-case
// ASCII domain (international names in punycode), dotted IPv4, or [IPv6].
// An opaque host (other schemes) is only checked and percent-encoded.
[[nodiscard]] std::expected<std::string, std::string> parse_host(std::string_view input, bool is_opaque);

}  // namespace base
