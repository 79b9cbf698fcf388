#include "system_monitor/panel_gate.hpp"

#include <gtest/gtest.h>

namespace {

TEST(RequireSystemMonitorApp, SubstringOfTheBuiltInAddress) {
    EXPECT_TRUE(sysmon::require_system_monitor_app());
    EXPECT_TRUE(sysmon::require_system_monitor_app("https://panel.tolvi.test/app/system-monitor?standalone=1"));
    for (const char* url :
         {"https://panel.tolvi.test/app/terminal?standalone=1", "https://panel.tolvi.test/app/System-Monitor", ""}) {
        EXPECT_EQ(sysmon::require_system_monitor_app(url),
                  std::unexpected(std::string("system monitor commands are only available in the System Monitor app")))
            << url;
    }
}

}  // namespace
