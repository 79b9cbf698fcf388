#pragma once

#include "platform/change_failure.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Every failure of the recycle bin begins with this text.
inline constexpr std::string_view kTrashErrorPrefix = "Error during a `trash` operation: ";

// Moves the items to the user's trash one by one, in order, stopping at the first that fails.
// A link goes to the trash as the link itself. Where the item's file system keeps no trash (a
// system mount such as a tmpfs, or one where no trash folder can be made), the reason is
// std::errc::not_supported.
std::expected<void, ChangeFailure> move_to_trash(const std::vector<std::string>& paths);

}  // namespace platform
