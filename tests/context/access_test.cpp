/*
 * Checks which calls are admitted, by command key, window label and page origin. The main table
 * runs against tables resolved for fixed hosts and compares the indexes of the rules that admit
 * each call; a second test asks the build's own tables through check_command_access, and a third
 * covers the label glob alone. Rule 0 covers local pages, rule 1 the panel origin, rule 2 the
 * second origin and rule 3 the subdomains of the maker's domain.
 */
#include "context/access.hpp"
#include "command_tables.hpp"
#include "context/app_config.hpp"
#include "context/permissions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using context::PageOrigin;

// Tables for fixed hosts, so the rows do not depend on the build settings.
const context::AccessTables& test_tables() {
    // Resolved once on first use and shared by all rows afterwards.
    static const context::AccessTables tables = [] {
        // Only the origin of this start address enters the rules, so its path and query do not
        // limit which panel pages are admitted.
        auto capability = context::window_capability("https://panel.maker.test/app/system-monitor?standalone=1",
                                                     "https://play.maker-games.test", "maker.test");
        return *context::resolve_capability(*capability, context::manifest_table());
    }();
    return tables;
}

// The local flag decides, not the address: the same address through remote() is refused.
const PageOrigin kLocal{true, "tolvi://localhost/index.html"};

PageOrigin remote(std::string url) {
    return PageOrigin{false, std::move(url)};
}

TEST(Access, CheckTable) {
    struct Row {
        std::string key;
        std::string label;
        PageOrigin origin;
        std::vector<std::size_t> admitting;  // Empty: refused.
    };
    // panel.maker.test fits rule 1 exactly and rule 3 as a subdomain, hence {1, 3}. maker.test
    // itself has no subdomain part, and evilmaker.test ends in the same letters but without the
    // dot, so both are refused. Port 443 equals the https default and passes; 8443 does not.
    // Labels and keys are compared with case and spaces intact, and the star in tolvi-battle-* may
    // stand for nothing.
    const Row rows[] = {
        {"sysmon_snapshot", "main", kLocal, {0}},
        {"sysmon_snapshot", "main", remote("https://panel.maker.test/app/system-monitor"), {1, 3}},
        {"sysmon_snapshot", "main", remote("https://panel.maker.test:443/x?y#z"), {1, 3}},
        {"sysmon_snapshot", "main", remote("https://user:pw@panel.maker.test/"), {1, 3}},
        {"sysmon_snapshot", "main", remote("https://panel.maker.test./"), {}},
        {"sysmon_snapshot", "main", remote("https://PANEL.Maker.Test/"), {1, 3}},
        {"sysmon_snapshot", "main", remote("https://panel.maker.test:8443/"), {}},
        {"sysmon_snapshot", "main", remote("http://panel.maker.test/"), {}},
        {"sysmon_snapshot", "main", remote("https://play.maker-games.test/"), {2}},
        {"sysmon_snapshot", "main", remote("https://a.b.maker.test/"), {3}},
        {"sysmon_snapshot", "main", remote("https://maker.test/"), {}},
        {"sysmon_snapshot", "main", remote("https://evilmaker.test/"), {}},
        {"sysmon_snapshot", "main", remote("https://maker.test.evil.test/"), {}},
        {"sysmon_snapshot", "main", remote("https://foreign.test/"), {}},
        {"sysmon_snapshot", "main", remote("http://localhost/"), {}},
        {"sysmon_snapshot", "main", remote("tolvi://localhost/index.html"), {}},
        {"sysmon_snapshot", "main", remote("not a url"), {}},
        {"sysmon_snapshot", "splash", kLocal, {}},
        {"sysmon_snapshot", "tolvi-game", kLocal, {}},
        {"sysmon_snapshot", "tolvi-battle-", kLocal, {0}},
        {"sysmon_snapshot", "tolvi-battle-7", remote("https://x.maker.test/"), {3}},
        {"sysmon_snapshot", "tolvi-battlex", kLocal, {}},
        {"sysmon_snapshot", "tolvi-battle", kLocal, {}},
        {"sysmon_snapshot", "Private-x", kLocal, {}},
        {"sysmon_snapshot", "private-x", kLocal, {0}},
        {"sysmon_snapshot", "MAIN", kLocal, {}},
        {"sysmon_snapshot", "main ", kLocal, {}},
        {"Sysmon_snapshot", "main", kLocal, {}},
        {"sysmon_snapshot ", "main", kLocal, {}},
        {"plugin:window|title", "main", kLocal, {0}},
        {"plugin:window|inner_size", "main", kLocal, {0}},
        {"plugin:window|internal_toggle_maximize", "main", kLocal, {0}},
        {"plugin:window|set_size", "main", kLocal, {}},
        {"plugin:window|close", "main", kLocal, {}},
        {"plugin:window|start_dragging", "main", kLocal, {}},
        {"plugin:window|toggle_maximize", "main", kLocal, {}},
        {"plugin:webview|create_webview_window", "main", kLocal, {}},
        {"plugin:menu|is_enabled", "main", kLocal, {0}},
        {"plugin:window|is_enabled", "main", kLocal, {0}},
        {"plugin:menu|set_enabled", "main", kLocal, {0}},
        {"plugin:window|set_enabled", "main", kLocal, {}},
        {"plugin:resources|close", "main", kLocal, {0}},
        {"plugin:tray|new", "main", kLocal, {0}},
        {"plugin:app|toolkit_version", "main", kLocal, {0}},
        {"plugin:event|listen", "private-1", remote("https://panel.maker.test/"), {1, 3}},
        {"window|title", "main", kLocal, {}},
        {"fenlo_devtools", "main", kLocal, {0}},
        {"pty_spawn", "main", kLocal, {0}},
        {"", "main", kLocal, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key + " from " + row.label + " on " + row.origin.url);
        // The same label fills both label arguments, so a row tests one label at a time.
        const auto admitted = context::admitting_rules(test_tables(), row.key, row.label, row.label, row.origin);
        if (row.admitting.empty()) {
            ASSERT_FALSE(admitted.has_value());
            // The key is put into the text as it came; the empty key leaves two spaces in a row.
            EXPECT_EQ(admitted.error(), "Command " + row.key + " not allowed by ACL");
        } else {
            ASSERT_TRUE(admitted.has_value()) << admitted.error();
            EXPECT_EQ(*admitted, row.admitting);
        }
    }
}

// check_command_access gives nullopt for an admitted call and the refusal text otherwise, the
// reverse of admitting_rules, where a value means admitted.
TEST(Access, BuildTablesAdmitTheLocalMainWindow) {
    EXPECT_EQ(context::check_command_access("sysmon_snapshot", "main", "main", kLocal), std::nullopt);
    EXPECT_EQ(context::check_command_access("sysmon_snapshot", "splash", "splash", kLocal),
              "Command sysmon_snapshot not allowed by ACL");
    EXPECT_EQ(context::check_command_access("plugin:window|set_size", "main", "main", kLocal),
              "Command plugin:window|set_size not allowed by ACL");
    // The start address comes from the build settings, so this also shows that the panel page of
    // this build is admitted.
    EXPECT_EQ(
        context::check_command_access("tts_stop", "main", "main", remote(std::string(context::panel_start_url()))),
        std::nullopt);
}

TEST(Access, LabelGlob) {
    struct Row {
        std::string pattern;
        std::string label;
        bool matches;
    };
    // For x*y*z and xyyzz the first star can take nothing and the second yz. With a*a each a needs
    // its own character, so a alone fails, and the empty pattern fits only the empty label.
    const Row rows[] = {
        {"main", "main", true},    {"main", "mai", false},   {"main", "mainx", false}, {"a-*", "a-", true},
        {"a-*", "a-bc", true},     {"a-*", "a", false},      {"a-*", "A-b", false},    {"*", "", true},
        {"*", "any", true},        {"*b*", "abc", true},     {"*b*", "ac", false},     {"a*c*e", "abcde", true},
        {"a*c*e", "abcdf", false}, {"a*a", "a", false},      {"**", "x", true},        {"", "", true},
        {"", "x", false},          {"x*y*z", "xyyzz", true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(context::label_matches(row.pattern, row.label), row.matches) << row.pattern << " ~ " << row.label;
    }
}

}  // namespace
