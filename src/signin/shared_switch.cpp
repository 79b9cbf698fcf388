#include "signin/shared_switch.hpp"

#include "base/utf8.hpp"

#include <cstdlib>
#include <string_view>

namespace signin {

bool shared_signin_enabled() {
    const char* value = std::getenv("TOLVI_SHARED_SIGNIN");
    if (value == nullptr || !base::is_valid_utf8(value)) {
        return true;
    }
    std::string_view text(value);
    constexpr std::string_view kSpace = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return true;
    }
    text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
    return text != "0";
}

}  // namespace signin
