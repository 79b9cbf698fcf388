#include "signin/shared_switch.hpp"

#include "base/ascii.hpp"
#include "base/utf8.hpp"

#include <cstdlib>

namespace signin {

bool shared_signin_enabled() {
    const char* value = std::getenv("TOLVI_SHARED_SIGNIN");
    if (value == nullptr || !base::is_valid_utf8(value)) {
        return true;
    }
    return base::trim_ascii_space(value) != "0";
}

}  // namespace signin
