#include "context/access.hpp"

#include <algorithm>

namespace context {

namespace {

std::string refusal(std::string_view key) {
    return "Command " + std::string(key) + " not allowed by ACL";
}

bool any_label_matches(const std::vector<std::string>& patterns, std::string_view label) {
    return std::ranges::any_of(patterns, [label](const std::string& pattern) { return label_matches(pattern, label); });
}

}  // namespace

bool label_matches(std::string_view pattern, std::string_view label) {
    // Greedy match with one backtrack point: the last star seen.
    std::size_t p = 0;
    std::size_t l = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (l < label.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = l;
        } else if (p < pattern.size() && pattern[p] == label[l]) {
            ++p;
            ++l;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            l = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

bool remote_matches(const RemotePattern& pattern, const base::Url& url) {
    if (url.scheme != pattern.scheme || url.port != pattern.port) {
        return false;
    }
    if (!pattern.subdomains) {
        return url.host == pattern.host;
    }
    return url.host.size() > pattern.host.size() + 1 && url.host.ends_with(pattern.host) &&
           url.host[url.host.size() - pattern.host.size() - 1] == '.';
}

std::expected<std::vector<std::size_t>, std::string> admitting_rules(const AccessTables& tables, std::string_view key,
                                                                     std::string_view window_label,
                                                                     std::string_view webview_label,
                                                                     const PageOrigin& origin) {
    if (tables.deny.contains(key)) {
        return std::unexpected(refusal(key));
    }
    const auto entry = tables.allow.find(key);
    if (entry == tables.allow.end()) {
        return std::unexpected(refusal(key));
    }
    // A page address that does not parse fits no remote rule.
    const auto page = origin.local ? std::unexpected(std::string()) : base::parse_url(origin.url);
    std::vector<std::size_t> admitted;
    const RuleList& rules = *entry->second;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const AccessRule& rule = rules[i];
        const bool context_fits = rule.remote ? page.has_value() && remote_matches(*rule.remote, *page) : origin.local;
        if (context_fits && (any_label_matches(rule.webview_patterns, webview_label) ||
                             any_label_matches(rule.window_patterns, window_label))) {
            admitted.push_back(i);
        }
    }
    if (admitted.empty()) {
        return std::unexpected(refusal(key));
    }
    return admitted;
}

std::optional<std::string> check_command_access(std::string_view key, std::string_view window_label,
                                                std::string_view webview_label, const PageOrigin& origin) {
    const auto& tables = access_tables();
    if (!tables) {
        return refusal(key);
    }
    const auto admitted = admitting_rules(*tables, key, window_label, webview_label, origin);
    if (!admitted) {
        return admitted.error();
    }
    return std::nullopt;
}

}  // namespace context
