#include "main/command_road.hpp"

#include "base/expected.hpp"
#include "context/access.hpp"
#include "context/app_config.hpp"
#include "context/assets.hpp"
#include "context/command_names.hpp"
#include "framework/call_router.hpp"
#include "framework/core_plugins.hpp"
#include "main/command_dispatcher.hpp"

#include <algorithm>

namespace shell {
namespace {

[[nodiscard]] std::expected<void, std::string> tables_agree(const context::AccessTables& tables) {
    for (const framework::CommandRow& row : command_table()) {
        if (!tables.allow.contains(row.name)) {
            return std::unexpected("the command " + std::string(row.name) + " has no grant");
        }
    }
    for (const auto& [key, rules] : tables.allow) {
        if (key.starts_with(framework::kPluginKeyPrefix) ||
            std::ranges::binary_search(context::kPermissionOnlyCommands, key)) {
            continue;
        }
        if (framework::find_command_row(command_table(), key) == nullptr) {
            return std::unexpected("the granted command " + key + " is not in the command table");
        }
    }
    return {};
}

framework::AppIdentity app_identity() {
    return framework::AppIdentity{
        .name = std::string(context::kProductName),
        .version = std::string(context::kVersionText),
        .identifier = std::string(context::kIdentifier),
    };
}

}  // namespace

const std::expected<void, std::string>& start_command_tables() {
    static const std::expected<void, std::string> started = []() -> std::expected<void, std::string> {
        const std::vector<std::string_view> names = command_names();
        if (auto handed = context::use_command_names(names); !handed) {
            return handed;
        }
        const auto& tables = context::access_tables();
        if (!tables) {
            return base::error_of(tables);
        }
        return tables_agree(*tables);
    }();
    return started;
}

std::optional<std::string> check_caller_access(std::string_view key, const framework::Caller& caller) {
    if (const auto& started = start_command_tables(); !started) {
        return started.error();
    }
    return context::check_command_access(key, caller.window_label, caller.webview_label,
                                         context::PageOrigin{caller.local, caller.page_url});
}

framework::AssetSource app_assets() {
    return [](std::string_view path) -> std::optional<framework::LocalAsset> {
        auto asset = context::find_asset(path);
        if (!asset) {
            return std::nullopt;
        }
        return framework::LocalAsset{std::move(asset->bytes), asset->content_type};
    };
}

framework::CommandRoad command_road() {
    return framework::CommandRoad{check_caller_access, command_dispatcher, framework::core_plugins(app_identity())};
}

}  // namespace shell
