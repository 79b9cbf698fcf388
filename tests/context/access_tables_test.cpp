/*
 * Checks how the access tables are built: which keys are granted, which rules each key carries,
 * how remote patterns compile, and which references make resolution fail. Expected keys are
 * derived from the served commands, the permission-only commands and the default sets in the
 * manifest table, then compared with the tables of this build. The later tests use fixed example
 * hosts instead.
 */
#include "context/access_tables.hpp"
#include "base/url.hpp"
#include "command_tables.hpp"
#include "context/app_config.hpp"
#include "context/command_names.hpp"
#include "context/permissions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using context::compile_remote_pattern;
using context::RemotePattern;

const std::vector<std::string> kWindowPatterns = {"main", "tolvi-battle-*", "private-*"};

TEST(AccessTables, EveryGrantedKeyHasTheFourRules) {
    const auto& tables = context::access_tables();
    ASSERT_TRUE(tables.has_value()) << tables.error();
    EXPECT_TRUE(tables->deny.empty());
    EXPECT_TRUE(tables->own_manifest);

    std::vector<std::string> expected_keys;
    for (const std::string& command : context::served_command_names()) {
        expected_keys.push_back(command);
    }
    expected_keys.insert(expected_keys.end(), context::kPermissionOnlyCommands.begin(),
                         context::kPermissionOnlyCommands.end());
    // Each granted plugin key follows from the members of that plugin's default set.
    for (const auto& [manifest_key, manifest] : context::manifest_table()) {
        if (!manifest_key.starts_with("core:")) {
            continue;
        }
        for (const std::string& member : manifest.default_set->permissions) {
            for (const std::string& command : manifest.permissions.at(member).allow) {
                // The first five characters, "core:", are cut off: manifest core:window with
                // command title gives plugin:window|title.
                expected_keys.push_back("plugin:" + manifest_key.substr(5) + "|" + command);
            }
        }
    }
    // Only the expected list is sorted; the comparison below thus also requires the table to yield
    // its keys in ascending order.
    std::ranges::sort(expected_keys);
    std::vector<std::string> keys;
    for (const auto& [key, rules] : tables->allow) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, expected_keys);

    // Same order as the remote rules: panel origin, second origin, then the wildcard under the
    // maker's domain. Rule 0 is the local one, so rule i belongs to entry i - 1.
    const std::vector<std::string> remote_texts = {base::parse_url(context::panel_start_url())->origin(),
                                                   std::string(context::second_origin()),
                                                   "https://*." + std::string(context::maker_domain())};
    for (const auto& [key, rules] : tables->allow) {
        SCOPED_TRACE(key);
        // Stops the test on another count, because the checks below rely on exactly four rules.
        ASSERT_EQ(rules->size(), 4u);
        EXPECT_FALSE((*rules)[0].remote.has_value());
        for (std::size_t i = 0; i < rules->size(); ++i) {
            EXPECT_EQ((*rules)[i].window_patterns, kWindowPatterns);
            EXPECT_TRUE((*rules)[i].webview_patterns.empty());
            if (i > 0) {
                EXPECT_TRUE((*rules)[i].remote.has_value());
                EXPECT_EQ((*rules)[i].remote_text, remote_texts[i - 1]);
            }
        }
    }
}

TEST(AccessTables, RemotePatternCompiling) {
    struct Row {
        std::string text;
        std::optional<RemotePattern> expected;
    };
    const Row rows[] = {
        {"https://panel.maker.test", RemotePattern{"https", "panel.maker.test", false, std::nullopt}},
        {"HTTPS://Panel.Maker.TEST/", RemotePattern{"https", "panel.maker.test", false, std::nullopt}},
        {"https://*.maker.test", RemotePattern{"https", "maker.test", true, std::nullopt}},
        {"https://panel.maker.test:443", RemotePattern{"https", "panel.maker.test", false, std::nullopt}},
        {"https://127.0.0.1:8443", RemotePattern{"https", "127.0.0.1", false, 8443}},
        {"https://", std::nullopt},
        {"panel.maker.test", std::nullopt},
        {"https://panel.maker.test:99999", std::nullopt},
        {"https://panel.maker.test:", RemotePattern{"https", "panel.maker.test", false, std::nullopt}},
        {"https://*.B\xC3\xBC"
         "cher.test",
         RemotePattern{"https", "xn--bcher-kva.test", true, std::nullopt}},
        {"https://*.maker.test?q", std::nullopt},
        {"tolvi://localhost", std::nullopt},
        {"https://panel.maker.test/app", std::nullopt},
        {"https://user@panel.maker.test", std::nullopt},
        {"https://*.", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto pattern = compile_remote_pattern(row.text);
        // Drops the error text, so a refused pattern compares equal to an empty expectation.
        EXPECT_EQ(pattern ? std::optional(*pattern) : std::nullopt, row.expected);
    }
}

TEST(AccessTables, ResolutionFailsOnUnknownReferences) {
    auto capability = context::window_capability("https://panel.maker.test/app", "https://play.maker.test",
                                                 "maker.test");
    ASSERT_TRUE(capability.has_value());
    // In turn: an unknown plain permission, an unknown manifest, and an unknown permission in a
    // manifest that exists.
    for (const std::string reference : {"allow-no-such-command", "core:nothing:default", "core:window:allow-nothing"}) {
        // Each round starts from a fresh copy, so one bad reference alone causes the failure.
        auto broken = *capability;
        broken.permissions.push_back(reference);
        EXPECT_FALSE(context::resolve_capability(broken, context::manifest_table()).has_value()) << reference;
    }
    auto bad_pattern = *capability;
    bad_pattern.remote.push_back("not a pattern");
    EXPECT_FALSE(context::resolve_capability(bad_pattern, context::manifest_table()).has_value());
    // A relative start address has no origin to build a rule from.
    EXPECT_FALSE(context::window_capability("relative/path", "https://play.maker.test", "maker.test").has_value());
}

}  // namespace
