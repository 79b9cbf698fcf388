#include "context/permissions.hpp"

#include "context/command_names.hpp"
#include "context/plugin_sets.hpp"

#include <algorithm>

namespace context {

namespace {

constexpr std::string_view kDefaultSetId = "default";

std::string plugin_manifest_key(std::string_view plugin) {
    return std::string(kCoreManifestKey) + ":" + std::string(plugin);
}

// Both permissions of one command, inserted under their identifiers.
void add_command_permissions(PermissionManifest& manifest, std::string_view command) {
    const std::string slug = permission_slug(command);
    const std::string name(command);
    manifest.permissions.emplace("allow-" + slug, CommandPermission{"allow-" + slug, {name}, {}});
    manifest.permissions.emplace("deny-" + slug, CommandPermission{"deny-" + slug, {}, {name}});
}

ManifestTable build_manifest_table() {
    ManifestTable table;

    PermissionManifest& own = table[std::string(kAppManifestKey)];
    for (const std::string& command : served_command_names()) {
        add_command_permissions(own, command);
    }
    for (std::string_view command : kPermissionOnlyCommands) {
        add_command_permissions(own, command);
    }

    PermissionSet core_default{std::string(kDefaultSetId), {}, {}};
    for (const PluginDefaultSet& plugin : kPluginDefaultSets) {
        const std::string key = plugin_manifest_key(plugin.plugin);
        PermissionManifest& manifest = table[key];
        PermissionSet set{std::string(kDefaultSetId), {}, {}};
        for (std::string_view command : plugin.commands) {
            add_command_permissions(manifest, command);
            set.permissions.push_back("allow-" + permission_slug(command));
        }
        manifest.default_set = std::move(set);
        core_default.permissions.push_back(key + ":" + std::string(kDefaultSetId));
    }
    table[std::string(kCoreManifestKey)].default_set = std::move(core_default);
    return table;
}

}  // namespace

std::string permission_slug(std::string_view command) {
    std::string slug(command);
    std::ranges::replace(slug, '_', '-');
    return slug;
}

const ManifestTable& manifest_table() {
    static const ManifestTable table = build_manifest_table();
    return table;
}

}  // namespace context
