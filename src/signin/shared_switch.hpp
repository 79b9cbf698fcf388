#pragma once

namespace signin {

// Off only when TOLVI_SHARED_SIGNIN, trimmed of white space, is exactly "0";
// read from the environment at every call.
bool shared_signin_enabled();

}  // namespace signin
