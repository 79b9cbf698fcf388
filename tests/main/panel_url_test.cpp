#include "main/panel_url.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr std::string_view kBuiltIn = "https://panel.tolvi.test/app/system-monitor?standalone=1&sv=1.0.0.8";

struct Case {
    const char* name;
    std::optional<std::string> argument;
    std::string chosen;
};

TEST(PanelUrl, TakesOnlyAnHttpsAddressOnThePanelHost) {
    const Case cases[] = {
        {"no argument", std::nullopt, std::string(kBuiltIn)},
        {"same host", "https://panel.tolvi.test/app/x", "https://panel.tolvi.test/app/x"},
        {"capital host kept as typed", "https://PANEL.Tolvi.TEST/a", "https://PANEL.Tolvi.TEST/a"},
        {"other port and path", "https://panel.tolvi.test:8443/app/terminal",
         "https://panel.tolvi.test:8443/app/terminal"},
        {"capital scheme", "HTTPS://panel.tolvi.test/", "HTTPS://panel.tolvi.test/"},
        {"leading spaces stripped by the parser", "  https://panel.tolvi.test/x", "  https://panel.tolvi.test/x"},
        {"user information ignored", "https://panel.tolvi.test\\@evil.test/", "https://panel.tolvi.test\\@evil.test/"},
        {"http on the panel host", "http://panel.tolvi.test/app/x", std::string(kBuiltIn)},
        {"another host", "https://evil.test/app/system-monitor", std::string(kBuiltIn)},
        {"a sub-domain of the panel host", "https://x.panel.tolvi.test/", std::string(kBuiltIn)},
        {"credentials before another host", "https://panel.tolvi.test@evil.test/", std::string(kBuiltIn)},
        {"not an address", "--some-switch", std::string(kBuiltIn)},
        {"empty", "", std::string(kBuiltIn)},
        {"not valid UTF-8", "https://panel.tolvi.test/\xff", std::string(kBuiltIn)},
    };
    for (const Case& c : cases) {
        const auto argument = c.argument ? std::optional<std::string_view>(*c.argument) : std::nullopt;
        EXPECT_EQ(shell::choose_panel_url(argument, kBuiltIn), c.chosen) << c.name;
    }
}

}  // namespace
