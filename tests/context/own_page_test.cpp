#include "context/own_page.hpp"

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
        EXPECT_EQ(context::is_own_page(c.label, c.url, kBuiltIn), c.own) << c.label << " " << c.url;
    }
}

}  // namespace
