#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The account name of a uid through the system's user database (local files, LDAP, SSSD);
// nothing when the uid has no entry. Raw bytes.
std::optional<std::string> account_name(std::uint32_t uid);

}  // namespace platform
