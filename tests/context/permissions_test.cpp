#include "context/permissions.hpp"
#include "command_tables.hpp"
#include "context/command_names.hpp"
#include "support/command_names.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

using context::manifest_table;

// The served names and the permission-only ones, in byte order.
const std::vector<std::string> kOwnCommands = [] {
    std::vector<std::string> own(context::kPermissionOnlyCommands.begin(), context::kPermissionOnlyCommands.end());
    for (const auto& command : test_support::kServedCommands) {
        own.emplace_back(command.name);
    }
    std::ranges::sort(own);
    return own;
}();

std::vector<std::string> keys_of(const auto& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) {
        keys.push_back(key);
    }
    return keys;
}

TEST(Permissions, ServedAndPermissionOnlyNamesMakeTheOwnList) {
    std::vector<std::string> own = context::served_command_names();
    own.insert(own.end(), context::kPermissionOnlyCommands.begin(), context::kPermissionOnlyCommands.end());
    std::ranges::sort(own);
    EXPECT_EQ(own, kOwnCommands);
    EXPECT_EQ(
        std::vector<std::string>(context::kPermissionOnlyCommands.begin(), context::kPermissionOnlyCommands.end()),
        (std::vector<std::string>{"fenlo_devtools", "fenlo_private_window", "fenlo_set_options"}));
}

TEST(Permissions, AppManifestHasAllowThenDenyPerCommand) {
    const auto& own = manifest_table().at("__app-acl__");
    EXPECT_FALSE(own.default_set.has_value());

    std::vector<std::string> expected_ids;
    for (std::string_view kind : {"allow-", "deny-"}) {
        for (const std::string& name : kOwnCommands) {
            expected_ids.push_back(std::string(kind) + context::permission_slug(name));
        }
    }
    EXPECT_EQ(keys_of(own.permissions), expected_ids);

    for (std::size_t i = 0; i < kOwnCommands.size(); ++i) {
        const auto& allow = own.permissions.at(expected_ids[i]);
        const auto& deny = own.permissions.at(expected_ids[i + kOwnCommands.size()]);
        EXPECT_EQ(allow.allow, std::vector<std::string>{kOwnCommands[i]});
        EXPECT_TRUE(allow.deny.empty());
        EXPECT_EQ(deny.deny, std::vector<std::string>{kOwnCommands[i]});
        EXPECT_TRUE(deny.allow.empty());
        EXPECT_EQ(allow.identifier.find('_'), std::string::npos) << allow.identifier;
    }
    EXPECT_TRUE(own.permissions.contains("allow-fm-new-file"));
    EXPECT_TRUE(own.permissions.contains("deny-fm-new-file"));
    EXPECT_TRUE(own.permissions.contains("allow-tolvi-signin-forget-here"));
}

TEST(Permissions, ManifestKeysAndCoreDefaultSet) {
    EXPECT_EQ(keys_of(manifest_table()),
              (std::vector<std::string>{"__app-acl__", "core", "core:app", "core:event", "core:image", "core:menu",
                                        "core:path", "core:resources", "core:tray", "core:webview", "core:window"}));
    const auto& core = manifest_table().at("core");
    EXPECT_TRUE(core.permissions.empty());
    ASSERT_TRUE(core.default_set.has_value());
    EXPECT_EQ(core.default_set->identifier, "default");
    EXPECT_EQ(core.default_set->description, "");
    EXPECT_EQ(core.default_set->permissions,
              (std::vector<std::string>{"core:path:default", "core:event:default", "core:window:default",
                                        "core:webview:default", "core:app:default", "core:image:default",
                                        "core:resources:default", "core:menu:default", "core:tray:default"}));
}

TEST(Permissions, PluginDefaultSetsInSetOrder) {
    struct Row {
        std::string manifest;
        std::vector<std::string> commands;
    };
    const Row rows[] = {
        {"core:app",
         {"version", "name", "toolkit_version", "identifier", "bundle_type", "register_listener", "remove_listener",
          "supports_multiple_windows"}},
        {"core:event", {"listen", "unlisten", "emit", "emit_to"}},
        {"core:image", {"new", "from_bytes", "from_path", "rgba", "size"}},
        {"core:menu",
         {"new",
          "append",
          "prepend",
          "insert",
          "remove",
          "remove_at",
          "items",
          "get",
          "popup",
          "create_default",
          "set_as_app_menu",
          "set_as_window_menu",
          "text",
          "set_text",
          "is_enabled",
          "set_enabled",
          "set_accelerator",
          "set_as_windows_menu_for_nsapp",
          "set_as_help_menu_for_nsapp",
          "is_checked",
          "set_checked",
          "set_icon"}},
        {"core:path",
         {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"}},
        {"core:resources", {"close"}},
        {"core:tray",
         {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible",
          "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template", "set_show_menu_on_left_click"}},
        {"core:webview", {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
        {"core:window", {"get_all_windows",    "scale_factor",
                         "inner_position",     "outer_position",
                         "inner_size",         "outer_size",
                         "is_fullscreen",      "is_minimized",
                         "is_maximized",       "is_focused",
                         "is_decorated",       "is_resizable",
                         "is_maximizable",     "is_minimizable",
                         "is_closable",        "is_visible",
                         "is_enabled",         "title",
                         "current_monitor",    "primary_monitor",
                         "monitor_from_point", "available_monitors",
                         "cursor_position",    "theme",
                         "is_always_on_top",   "activity_name",
                         "scene_identifier",   "internal_toggle_maximize"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.manifest);
        const auto& manifest = manifest_table().at(row.manifest);
        ASSERT_TRUE(manifest.default_set.has_value());
        EXPECT_EQ(manifest.default_set->identifier, "default");
        std::vector<std::string> members;
        for (const std::string& command : row.commands) {
            members.push_back("allow-" + context::permission_slug(command));
            const auto& permission = manifest.permissions.at(members.back());
            EXPECT_EQ(permission.allow, std::vector<std::string>{command});
            EXPECT_EQ(manifest.permissions.at("deny-" + context::permission_slug(command)).deny,
                      std::vector<std::string>{command});
        }
        EXPECT_EQ(manifest.default_set->permissions, members);
    }
}

TEST(Permissions, SlugReplacesEveryUnderscore) {
    EXPECT_EQ(context::permission_slug("set_visible_on_all_workspaces"), "set-visible-on-all-workspaces");
    EXPECT_EQ(context::permission_slug("plain"), "plain");
    EXPECT_EQ(context::permission_slug("_a__b_"), "-a--b-");
}

}  // namespace
