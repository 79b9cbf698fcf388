#pragma once

#include <string_view>

namespace signin {

// One diagnostic line on stderr: "[tolvi-signin] " + message. Never given a token.
void log_line(std::string_view message);

}  // namespace signin
