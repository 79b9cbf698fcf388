#include "main/init_scripts.hpp"
#include "main/setup_hook.hpp"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <memory>
#include <string>

namespace {

TEST(SetupHook, MachineStateOnlyForTheSystemMonitorAddress) {
    EXPECT_TRUE(shell::registers_machine_state("https://panel.tolvi.test/app/system-monitor?standalone=1"));
    EXPECT_FALSE(shell::registers_machine_state("https://panel.tolvi.test/app/terminal"));
    EXPECT_FALSE(shell::registers_machine_state("https://panel.tolvi.test/app/System-Monitor"));
}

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

// One engine for the whole run, never released: tearing a JavaScriptCore VM
// down trips the sanitizer's type check inside the library's own code.
JSCContext* engine() {
    static JSCContext* context = jsc_context_new();
    return context;
}

std::string run_and_read(const std::string& script, const char* global) {
    std::unique_ptr<JSCValue, decltype(&g_object_unref)> done(
        jsc_context_evaluate(engine(), ("var window = globalThis;\n" + script).c_str(), -1), g_object_unref);
    EXPECT_EQ(jsc_context_get_exception(engine()), nullptr) << script;
    jsc_context_clear_exception(engine());
    std::unique_ptr<JSCValue, decltype(&g_object_unref)> value(jsc_context_evaluate(engine(), global, -1),
                                                               g_object_unref);
    std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(value.get()), g_free);
    return text.get();
}

TEST(SetupHook, InitScriptsSetTheirGlobals) {
    const std::string panel = "https://panel.tolvi.test/app?x=\"1\"\\\n";
    const std::string main = shell::main_init_script(panel, "fa", "window.__BRIDGE_RAN = String(window.__TL_BOOT_LANG);");
    EXPECT_EQ(run_and_read(main, "window.__TL_PANEL_URL"), panel);
    EXPECT_EQ(run_and_read(main, "window.__BRIDGE_RAN"), "fa");
    EXPECT_EQ(run_and_read(shell::splash_init_script(""), "JSON.stringify(window.__TL_LANG)"), "\"\"");
}

}  // namespace
