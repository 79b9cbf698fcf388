#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace context {

// One permission: it allows or denies exactly the commands it names. No
// permission of this program carries a scope, a version or a platform limit.
struct CommandPermission {
    std::string identifier;
    std::vector<std::string> allow;
    std::vector<std::string> deny;
};

// A named list of permission identifiers, kept in the order written.
struct PermissionSet {
    std::string identifier;
    std::string description;
    std::vector<std::string> permissions;
};

struct PermissionManifest {
    std::optional<PermissionSet> default_set;
    std::map<std::string, CommandPermission, std::less<>> permissions;
};

using ManifestTable = std::map<std::string, PermissionManifest, std::less<>>;

inline constexpr std::string_view kAppManifestKey = "__app-acl__";
inline constexpr std::string_view kCoreManifestKey = "core";

// The identifier part of a command's permissions: every "_" becomes "-".
std::string permission_slug(std::string_view command);

// The program's own manifest, one "core:<plugin>" manifest per framework plugin
// and the "core" manifest whose default set names the plugins' default sets.
const ManifestTable& manifest_table();

}  // namespace context
