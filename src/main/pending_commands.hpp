#pragma once

#include "framework/command_row.hpp"

#include <array>

namespace shell {

// Commands whose subsystems are not part of the build yet. They keep their
// names and permissions, and a call that passes the access check is not found.
// A subsystem that lands takes its rows out of here and serves them from its
// own table.
inline constexpr auto kPendingCommands = std::to_array<framework::CommandRow>({
    {"tolvi_quarn_begin", false, nullptr},
    {"tolvi_quarn_cancel", false, nullptr},
    {"tolvi_quarn_chunk", false, nullptr},
    {"tolvi_quarn_install", true, nullptr},
    {"tolvi_quarn_installed", true, nullptr},
    {"tolvi_quarn_launch", false, nullptr},
    {"tolvi_rd_info", true, nullptr},
    {"tolvi_rd_new_password", true, nullptr},
    {"tolvi_rd_set_password", true, nullptr},
    {"tolvi_rd_start", true, nullptr},
    {"tolvi_update_begin", false, nullptr},
    {"tolvi_update_chunk", false, nullptr},
    {"tolvi_update_install", false, nullptr},
});

static_assert(framework::rows_in_order(kPendingCommands));

}  // namespace shell
