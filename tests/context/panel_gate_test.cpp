#include "context/panel_gate.hpp"

#include <gtest/gtest.h>

namespace {

constexpr context::PanelApp kApp{"app/system-monitor", "only in the System Monitor"};

TEST(RequirePanelApp, AdmitsAnAddressThatNamesTheApp) {
    const struct {
        std::string_view url;
        bool admitted;
    } cases[] = {
        {"https://panel.tolvi.test/app/system-monitor?standalone=1", true},
        {"https://panel.tolvi.test/app/system-monitor", true},
        {"https://panel.tolvi.test/app/terminal?standalone=1", false},
        {"https://panel.tolvi.test/app/System-Monitor", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(context::names_panel_app(kApp, c.url), c.admitted) << c.url;
        const auto gate = context::require_panel_app(kApp, c.url);
        EXPECT_EQ(gate.has_value(), c.admitted) << c.url;
        if (!gate) {
            EXPECT_EQ(gate.error(), kApp.refusal) << c.url;
        }
    }
}

}  // namespace
