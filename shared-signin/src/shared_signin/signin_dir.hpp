#pragma once

#include "platform/private_files.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace shared_signin {

// The folder where the family's programs meet: TOLVI_SIGNIN_DIR when set and not
// empty, else XDG_RUNTIME_DIR (or the temporary folder) joined with
// "tolvi-signin-" and the hash of HOME. Computed anew at every call, never created.
std::string signin_dir();

// The low 32 bits of FNV-1a over the bytes, as 8 lower-case hex digits.
std::string home_hash(std::string_view bytes);

// Milliseconds since 1970 from the real-time clock; 0 before 1970.
std::int64_t now_ms();

// Opens the sign-in folder, creating it (mode 0700) when asked. It must be a real
// folder, not a link, owned by this user and writable by no one else: in a shared
// temporary folder another user could otherwise plant it or links inside it.
std::expected<platform::PrivateFolder, std::string> open_signin_dir(const std::string& dir, bool create);

}  // namespace shared_signin
