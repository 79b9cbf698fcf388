#include "signin/signin_log.hpp"

#include <cstdio>
#include <string>

namespace signin {

void log_line(std::string_view message) {
    // One write per line, so lines of several threads never interleave.
    const std::string line = "[tolvi-signin] " + std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace signin
