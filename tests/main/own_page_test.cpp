#include "main/own_page.hpp"
#include "main/readiness.hpp"

#include <gtest/gtest.h>

namespace {

constexpr std::string_view kBuiltIn = "https://panel.tolvi.test/app/system-monitor?standalone=1&sv=1.0.0.8";

TEST(OwnPage, OnlyMainOnALocalOrPanelPage) {
    const struct {
        const char* label;
        const char* url;
        bool own;
    } cases[] = {
        {"main", "tolvi://localhost/index.html", true},
        {"main", "tolvi://localhost/", true},
        {"main", "https://panel.tolvi.test/app/system-monitor", true},
        {"main", "https://PANEL.tolvi.test:8443/other/path?q#f", true},
        {"main", "https://user:pw@panel.tolvi.test/", true},
        {"main", "http://panel.tolvi.test/app/system-monitor", false},
        {"main", "https://evil.test/", false},
        {"main", "https://panel.tolvi.test.evil.test/", false},
        {"main", "http://localhost/index.html", false},
        {"main", "https://localhost/index.html", false},
        {"main", "tolvi://elsewhere/index.html", false},
        {"main", "about:blank", false},
        {"main", "", false},
        {"Main", "tolvi://localhost/index.html", false},
        {"main2", "tolvi://localhost/index.html", false},
        {"splash", "tolvi://localhost/splash.html", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::is_own_page(c.label, c.url, kBuiltIn), c.own) << c.label << " " << c.url;
    }
}

TEST(OwnPage, ReadinessSetsTheFlagForTheOwnPageOnly) {
    const framework::Caller foreign{"main", "main", "https://evil.test/", false};
    EXPECT_EQ(shell::app_ready(foreign), framework::Answer(std::unexpected(std::string(shell::kReadyRefusal))));
    EXPECT_FALSE(shell::page_ready_flag.load());
    EXPECT_EQ(shell::gate_show(nullptr, foreign), framework::Answer(std::unexpected(std::string(shell::kGateRefusal))));

    const framework::Caller own{"main", "main", "tolvi://localhost/index.html", true};
    EXPECT_EQ(shell::app_ready(own), framework::Answer(nullptr));
    EXPECT_EQ(shell::app_ready(own), framework::Answer(nullptr));
    EXPECT_TRUE(shell::page_ready_flag.load());
}

}  // namespace
