#include "main/setup_hook.hpp"
#include "main/init_scripts.hpp"

#include "js_engine.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(SetupHook, OfflineHandlerForHttpAddressesOfAnyCase) {
    const struct {
        const char* url;
        bool wanted;
    } cases[] = {
        {"https://panel.tolvi.test/app", true},
        {"HTTPS://panel.tolvi.test/app", true},
        {"http://panel.tolvi.test/", true},
        {"tolvi://localhost/index.html", false},
        {"htt", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::wants_offline_handler(c.url), c.wanted) << c.url;
    }
}

std::string run_and_read(const std::string& script, const char* global) {
    testing_js::evaluate_to_text("var window = globalThis;\n" + script);
    return testing_js::evaluate_to_text(global);
}

TEST(SetupHook, InitScriptsSetTheirGlobals) {
    const std::string panel = "https://panel.tolvi.test/app?x=\"1\"\\\n";
    const std::string main = shell::main_init_script(panel, "fa",
                                                     "window.__BRIDGE_RAN = String(window.__TL_BOOT_LANG);");
    EXPECT_EQ(run_and_read(main, "window.__TL_PANEL_URL"), panel);
    EXPECT_EQ(run_and_read(main, "window.__BRIDGE_RAN"), "fa");
    EXPECT_EQ(run_and_read(shell::splash_init_script(""), "JSON.stringify(window.__TL_LANG)"), "\"\"");
}

}  // namespace
