#pragma once

#include <string>
#include <string_view>

namespace shared_signin {

// Keeps ASCII letters, digits and "-._~"; every other byte becomes %XX in upper-case hex.
std::string percent_encode(std::string_view text);

// The path, query and fragment of an address, always starting with exactly one "/".
std::string next_path(std::string_view address);

// The panel server's hand-off page that turns a ticket into a browser sign-in.
std::string session_url(std::string_view ticket, std::string_view next);

}  // namespace shared_signin
