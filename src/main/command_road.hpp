#pragma once

#include "framework/call_router.hpp"
#include "framework/local_assets.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// Hands the command table's names to the permission tables, builds them and
// checks that the tables and the dispatcher agree: every served name has its
// grant, and every granted own name is served or permission-only.
// Runs once; later calls give the first result.
const std::expected<void, std::string>& start_command_tables();

// The access check of this build's tables; refuses every call when the tables did not start.
std::optional<std::string> check_caller_access(std::string_view key, const framework::Caller& caller);

// The asset table as the framework serves it.
framework::AssetSource app_assets();

// The whole road a page's call takes in this program: the access check, the
// dispatcher and the framework's own commands.
framework::CommandRoad command_road();

}  // namespace shell
