#include "context/access_tables.hpp"

#include "base/expected.hpp"
#include "base/url.hpp"
#include "context/app_config.hpp"
#include "context/command_names.hpp"
#include "framework/call_router.hpp"

namespace context {

namespace {

constexpr std::string_view kSubdomainPrefix = "*.";

// The command key under which a command of the manifest `manifest_key` is called.
std::string command_key(std::string_view manifest_key, std::string_view command) {
    if (manifest_key == kAppManifestKey) {
        return std::string(command);
    }
    const std::string_view plugin = manifest_key.substr(manifest_key.find(':') + 1);
    return std::string(framework::kPluginKeyPrefix) + std::string(plugin) + "|" + std::string(command);
}

struct Grants {
    std::vector<std::string> allow;
    std::vector<std::string> deny;
};

// Expands one granted reference into command keys; `depth` stops a set that
// names itself.
[[nodiscard]] std::expected<void, std::string> expand(const ManifestTable& manifests, std::string_view reference,
                                                      std::string_view context_manifest, Grants& grants, int depth) {
    if (depth > 4) {
        return std::unexpected("permission sets nest too deeply at " + std::string(reference));
    }
    std::string_view manifest_key = context_manifest;
    std::string_view name = reference;
    if (const std::size_t colon = reference.rfind(':'); colon != std::string_view::npos) {
        manifest_key = reference.substr(0, colon);
        name = reference.substr(colon + 1);
    }
    const auto manifest = manifests.find(manifest_key);
    if (manifest == manifests.end()) {
        return std::unexpected("unknown permission manifest " + std::string(manifest_key));
    }
    if (const auto& set = manifest->second.default_set; set && set->identifier == name) {
        for (const std::string& member : set->permissions) {
            if (auto expanded = expand(manifests, member, manifest_key, grants, depth + 1); !expanded) {
                return expanded;
            }
        }
        return {};
    }
    const auto permission = manifest->second.permissions.find(name);
    if (permission == manifest->second.permissions.end()) {
        return std::unexpected("unknown permission " + std::string(reference));
    }
    for (const std::string& command : permission->second.allow) {
        grants.allow.push_back(command_key(manifest_key, command));
    }
    for (const std::string& command : permission->second.deny) {
        grants.deny.push_back(command_key(manifest_key, command));
    }
    return {};
}

}  // namespace

std::expected<RemotePattern, std::string> compile_remote_pattern(std::string_view text) {
    // The host goes through the same parser as the page addresses, so both
    // sides compare in one normalised form.
    std::string address(text);
    RemotePattern pattern;
    if (const std::size_t separator = address.find("://");
        separator != std::string::npos &&
        address.compare(separator + 3, kSubdomainPrefix.size(), kSubdomainPrefix) == 0) {
        pattern.subdomains = true;
        address.erase(separator + 3, kSubdomainPrefix.size());
    }
    const auto url = base::parse_url(address);
    if (!url || !url->has_host || url->host.empty() || url->origin() == "null" || !url->username.empty() ||
        !url->password.empty() || (!url->path.empty() && url->path != "/") || !url->query.empty() ||
        !url->fragment.empty()) {
        return std::unexpected("invalid remote address pattern: " + std::string(text));
    }
    pattern.scheme = url->scheme;
    pattern.host = url->host;
    pattern.port = url->port;
    return pattern;
}

std::expected<WindowCapability, std::string> window_capability(std::string_view panel_start_url,
                                                               std::string_view second_origin,
                                                               std::string_view maker_domain) {
    const auto panel = base::parse_url(panel_start_url);
    if (!panel || panel->origin() == "null") {
        return std::unexpected("the built-in panel address has no origin: " + std::string(panel_start_url));
    }
    WindowCapability capability;
    capability.window_patterns = {"main", "tolvi-battle-*", "private-*"};
    capability.local = true;
    capability.remote = {panel->origin(), std::string(second_origin),
                         "https://" + std::string(kSubdomainPrefix) + std::string(maker_domain)};
    for (const std::string& command : served_command_names()) {
        capability.permissions.push_back("allow-" + permission_slug(command));
    }
    for (std::string_view command : kPermissionOnlyCommands) {
        capability.permissions.push_back("allow-" + permission_slug(command));
    }
    capability.permissions.push_back(std::string(kCoreManifestKey) + ":default");
    return capability;
}

std::expected<AccessTables, std::string> resolve_capability(const WindowCapability& capability,
                                                            const ManifestTable& manifests) {
    auto rules = std::make_shared<RuleList>();
    const auto add_rule = [&](std::optional<RemotePattern> remote, std::string text) {
        rules->push_back(
            AccessRule{std::move(remote), std::move(text), capability.window_patterns, capability.webview_patterns});
    };
    if (capability.local) {
        add_rule(std::nullopt, {});
    }
    for (const std::string& text : capability.remote) {
        auto pattern = compile_remote_pattern(text);
        if (!pattern) {
            return base::error_of(pattern);
        }
        add_rule(std::move(*pattern), text);
    }

    Grants grants;
    for (const std::string& reference : capability.permissions) {
        if (auto expanded = expand(manifests, reference, kAppManifestKey, grants, 0); !expanded) {
            return base::error_of(expanded);
        }
    }
    AccessTables tables;
    std::shared_ptr<const RuleList> shared = std::move(rules);
    for (std::string& key : grants.allow) {
        tables.allow.emplace(std::move(key), shared);
    }
    for (std::string& key : grants.deny) {
        tables.deny.emplace(std::move(key), shared);
    }
    tables.own_manifest = manifests.contains(kAppManifestKey);
    return tables;
}

const std::expected<AccessTables, std::string>& access_tables() {
    static const std::expected<AccessTables, std::string> tables = []() -> std::expected<AccessTables, std::string> {
        const auto capability = window_capability(panel_start_url(), second_origin(), maker_domain());
        if (!capability) {
            return base::error_of(capability);
        }
        return resolve_capability(*capability, manifest_table());
    }();
    return tables;
}

}  // namespace context
