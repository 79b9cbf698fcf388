#pragma once

#include <string>
#include <string_view>

namespace base {

// The byte sets that each part of a URL percent-encodes; each set holds the
// one before it plus a few more characters.
enum class EncodeSet { c0_control, fragment, query, special_query, path, userinfo };

bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends `bytes` to `out`, writing each byte of `set` as %XX.
void percent_encode_append(std::string& out, std::string_view bytes, EncodeSet set);

// Turns each %XX with two hexadecimal digits into its byte; other text stays.
std::string percent_decode(std::string_view text);

}  // namespace base
