#pragma once

#include <algorithm>
#include <array>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace context {

// Names that carry permissions and access rules but that no handler serves; a
// call that passes the access check is answered as an unknown command.
inline constexpr std::array<std::string_view, 3> kPermissionOnlyCommands{
    "fenlo_devtools",
    "fenlo_private_window",
    "fenlo_set_options",
};

static_assert(std::ranges::adjacent_find(kPermissionOnlyCommands, std::ranges::greater_equal{}) ==
                  kPermissionOnlyCommands.end(),
              "permission-only names must be sorted and unique");

// Hands the names that the program's dispatcher serves to the permission
// tables, which are built from them, so a command can never be served without
// its permissions, nor the reverse. Called once at start, before the tables are
// first asked for; fails when the names are not in byte order each once, when
// one is a permission-only name, or when the tables were already built.
[[nodiscard]] std::expected<void, std::string> use_command_names(std::span<const std::string_view> served);

// The served names handed in, in byte order; empty before.
std::vector<std::string> served_command_names();

}  // namespace context
