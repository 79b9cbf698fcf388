#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Every failure of the recycle bin begins with this text.
inline constexpr std::string_view kTrashErrorPrefix = "Error during a `trash` operation: ";

// Moves the items to the user's trash one by one, in order, stopping at the first that fails.
// A link goes to the trash as the link itself.
[[nodiscard]] std::expected<void, std::string> move_to_trash(const std::vector<std::string>& paths);

}  // namespace platform
