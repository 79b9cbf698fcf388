#pragma once

#include "context/permissions.hpp"

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace context {

// A compiled remote address pattern "scheme://host[:port]". A host written
// "*.<domain>" admits every sub-domain of <domain> at any depth, never <domain>
// itself. No port means the scheme's default port only. Path, query, fragment
// and credentials of a page address are not looked at.
struct RemotePattern {
    std::string scheme;
    std::string host;
    bool subdomains = false;
    std::optional<std::uint16_t> port;

    friend bool operator==(const RemotePattern&, const RemotePattern&) = default;
};

[[nodiscard]] std::expected<RemotePattern, std::string> compile_remote_pattern(std::string_view text);

// One resolved rule. A rule without a remote pattern admits the local pages.
struct AccessRule {
    std::optional<RemotePattern> remote;
    std::string remote_text;
    std::vector<std::string> window_patterns;
    std::vector<std::string> webview_patterns;
};

using RuleList = std::vector<AccessRule>;

// Every key shares one rule list, since the one capability gives every
// command the same rules.
struct AccessTables {
    std::map<std::string, std::shared_ptr<const RuleList>, std::less<>> allow;
    std::map<std::string, std::shared_ptr<const RuleList>, std::less<>> deny;
    bool own_manifest = false;
};

// The capability before resolution. Permissions are bare identifiers of the
// program's own manifest, or "<manifest>:<permission or set>" references.
struct WindowCapability {
    std::vector<std::string> window_patterns;
    std::vector<std::string> webview_patterns;
    bool local = false;
    std::vector<std::string> remote;
    std::vector<std::string> permissions;
};

// The program's one capability for the given panel address, second origin and
// maker's domain.
[[nodiscard]] std::expected<WindowCapability, std::string> window_capability(std::string_view panel_start_url,
                                                                             std::string_view second_origin,
                                                                             std::string_view maker_domain);

// Expands the granted permissions and sets against the manifests and gives each
// allowed command key the capability's rules; fails on an unknown reference or
// a pattern that does not compile.
[[nodiscard]] std::expected<AccessTables, std::string> resolve_capability(const WindowCapability& capability,
                                                                          const ManifestTable& manifests);

// The tables of this build, resolved once. The error tells why the build
// settings gave no tables; start-up treats it as a failed context.
const std::expected<AccessTables, std::string>& access_tables();

}  // namespace context
