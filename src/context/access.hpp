#pragma once

#include "base/url.hpp"
#include "context/access_tables.hpp"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace context {

// Where the calling page was loaded from. `local` is true only for pages of the
// program's own asset scheme and host; any other page is judged by its address.
struct PageOrigin {
    bool local = false;
    std::string url;
};

// Whole-label wildcard match, case-sensitive; "*" matches any run, the empty one included.
bool label_matches(std::string_view pattern, std::string_view label);

// Whether a parsed remote page address fits a compiled pattern.
bool remote_matches(const RemotePattern& pattern, const base::Url& url);

// The positions, within the key's rule list, of the rules that admit the call,
// or the refusal text.
[[nodiscard]] std::expected<std::vector<std::size_t>, std::string> admitting_rules(const AccessTables& tables,
                                                                                   std::string_view key,
                                                                                   std::string_view window_label,
                                                                                   std::string_view webview_label,
                                                                                   const PageOrigin& origin);

// The refusal text, or nothing when this build's tables admit the call.
std::optional<std::string> check_command_access(std::string_view key, std::string_view window_label,
                                                std::string_view webview_label, const PageOrigin& origin);

}  // namespace context
