#include "framework/app.hpp"
#include "framework/call_router.hpp"
#include "framework/window.hpp"
#include "main/command_road.hpp"
#include "support/call_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using framework::Answer;
using nlohmann::json;

// The whole call road from the main window's local page, without windows.
Answer route(framework::App& app, const std::string& name, json args) {
    return framework_test::route_through(shell::command_road(), app, name, std::move(args));
}

TEST(ShellCommands, ReadTheirArgumentsBeforeTheBody) {
    struct Case {
        std::string name;
        json args;
        std::string answer_start;
    };
    const Case cases[] = {
        {"tts_speak", json::object(), "invalid args `text` for command `tts_speak`"},
        {"tts_speak", {{"text", "x"}, {"lang", 3}}, "invalid args `lang` for command `tts_speak`"},
        {"tts_speak", {{"text", "x"}, {"rate", "fast"}}, "invalid args `rate` for command `tts_speak`"},
        {"tolvi_window_ctl", json::object(), "invalid args `op` for command `tolvi_window_ctl`"},
        {"tolvi_window_ctl",
         {{"op", "size"}, {"width", "wide"}},
         "invalid args `width` for command `tolvi_window_ctl`"},
        {"tolvi_window_ctl", {{"op", "Size"}}, "tolvi_window_ctl: unknown op"},
        {"tolvi_window_ctl", {{"op", "close"}}, std::string(framework::kWindowGoneText)},
        {"tolvi_open_window", {{"url", 5}}, "invalid args `url` for command `tolvi_open_window`"},
        {"tolvi_open_window",
         {{"url", "https://panel.tolvi.test/"}, {"label", false}},
         "invalid args `label` for command `tolvi_open_window`"},
        {"tolvi_open_window", {{"url", "/app/x"}}, "tolvi_open_window: bad address"},
        {"tolvi_open_app_window", json::object(), "invalid args `url` for command `tolvi_open_app_window`"},
        {"tolvi_open_app_window", {{"url", "http://panel.tolvi.test/"}}, "foreign host refused"},
    };
    framework::App app;
    for (const Case& c : cases) {
        const Answer answer = route(app, c.name, c.args);
        ASSERT_FALSE(answer) << c.name << " " << c.args.dump();
        EXPECT_TRUE(answer.error().starts_with(c.answer_start))
            << c.name << " " << c.args.dump() << ": " << answer.error();
    }
}

}  // namespace
