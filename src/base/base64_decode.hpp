#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace base {

inline constexpr std::string_view kBadBase64 = "bad base64";

// Standard-alphabet base64 as pages send it: white space is skipped, the first "=" ends
// the text, and leftover bits under a byte are dropped. Any other byte outside the
// alphabet fails the whole text. GLib's decoder skips such bytes, which would hide a
// corrupted chunk.
[[nodiscard]] std::expected<std::string, std::string> decode_base64(std::string_view text);

}  // namespace base
