#include "signin/shared_switch.hpp"

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "platform/environment.hpp"

namespace signin {

bool shared_signin_enabled() {
    const auto value = platform::environment_variable("TOLVI_SHARED_SIGNIN");
    if (!value || !base::is_valid_utf8(*value)) {
        return true;
    }
    return base::trim_ascii_space(*value) != "0";
}

}  // namespace signin
