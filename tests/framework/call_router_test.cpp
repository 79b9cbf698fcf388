#include "framework/call_router.hpp"

#include "context/access.hpp"
#include "context/app_config.hpp"
#include "context/command_names.hpp"
#include "framework/app.hpp"
#include "framework/core_plugins.hpp"
#include "support/call_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using framework::Answer;
using framework_test::AnswerRecorder;
using nlohmann::json;

// Stands in for the shell's dispatcher: it serves one command.
bool serve_snapshot(framework::CommandCall& call) {
    if (call.name != "sysmon_snapshot") {
        return false;
    }
    call.resolver.resolve("served");
    return true;
}

// The permission tables of this build, granting the one served name.
std::optional<std::string> check_access(std::string_view key, const framework::Caller& who) {
    static const bool handed = [] {
        const std::string_view served[] = {"sysmon_snapshot"};
        return context::use_command_names(served).has_value();
    }();
    if (!handed) {
        return "the served names were not taken";
    }
    return context::check_command_access(key, who.window_label, who.webview_label,
                                         context::PageOrigin{who.local, who.page_url});
}

const framework::CommandRoad kRoad{
    check_access,
    serve_snapshot,
    framework::core_plugins(
        {std::string(context::kProductName), std::string(context::kVersionText), std::string(context::kIdentifier)}),
};

Answer route(framework::App& app, framework::Caller who, std::string key, json payload) {
    AnswerRecorder recorder;
    framework::route_call(
        framework_test::make_call(std::move(key), std::move(payload), recorder.resolver(), std::move(who), &app),
        kRoad);
    const auto answers = recorder.answers();
    return answers.size() == 1 ? answers.front() : Answer(std::unexpected("not answered once"));
}

Answer refused(std::string_view key) {
    return std::unexpected("Command " + std::string(key) + " not allowed by ACL");
}

TEST(CallRouter, AnswersEveryKeyOnItsRoad) {
    const std::string panel_page = std::string(TL_PANEL_ORIGIN) + "/app/system-monitor";
    const framework::Caller local_main = framework_test::caller("main");
    const framework::Caller panel_main = framework_test::caller("main", panel_page, false);
    struct Row {
        framework::Caller who;
        const char* key;
        json payload;
        Answer expected;
    };
    const Row rows[] = {
        {local_main, "sysmon_snapshot", json::object(), "served"},
        {panel_main, "sysmon_snapshot", json::object(), "served"},
        {framework_test::caller("private-x"), "sysmon_snapshot", json::object(), "served"},
        {framework_test::caller("splash"), "sysmon_snapshot", json::object(), refused("sysmon_snapshot")},
        {framework_test::caller("tolvi-game"), "sysmon_snapshot", json::object(), refused("sysmon_snapshot")},
        {framework_test::caller("main", "https://foreign.test/", false), "sysmon_snapshot", json::object(),
         refused("sysmon_snapshot")},
        {framework_test::caller("main", "http://localhost/", false), "sysmon_snapshot", json::object(),
         refused("sysmon_snapshot")},
        {local_main, "Sysmon_snapshot", json::object(), refused("Sysmon_snapshot")},
        {local_main, "sysmon_snapshot ", json::object(), refused("sysmon_snapshot ")},
        {local_main, "fenlo_devtools", json::object(), std::unexpected("Command fenlo_devtools not found")},
        {local_main, "plugin:app|name", json::object(), "Tolvi-system-monitor"},
        {panel_main, "plugin:app|version", json::object(), "1.0.0"},
        {local_main, "plugin:app|identifier", json::object(), std::string(context::kIdentifier)},
        {local_main, "plugin:tray|new", json::object(), std::unexpected("plugin tray not found")},
        {local_main, "plugin:window|inner_size", json::object(),
         std::unexpected("plugin:window|inner_size: not available in this shell")},
        {local_main, "plugin:window|set_size", json::object(), refused("plugin:window|set_size")},
        {framework_test::caller("splash"), "plugin:app|name", json::object(), refused("plugin:app|name")},
        {local_main, "plugin:event|listen", json{{"event", 5}, {"handler", 1}},
         std::unexpected("plugin:event|listen: invalid arguments")},
        {local_main, "plugin:event|unlisten", std::vector<std::uint8_t>{1},
         std::unexpected("plugin:event|unlisten: invalid arguments")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.who.window_label + " " + row.who.page_url + " " + row.key);
        framework::App app;
        EXPECT_EQ(route(app, row.who, row.key, row.payload), row.expected);
    }
}

TEST(CallRouter, EventListenersAreKeptPerWebView) {
    framework::App app;
    const auto main = framework_test::caller("main");
    const Answer listened = route(app, main, "plugin:event|listen", json{{"event", "pty-data"}, {"handler", 7}});
    ASSERT_TRUE(listened.has_value() && listened->is_number_unsigned());
    const std::uint64_t event_id = listened->get<std::uint64_t>();
    EXPECT_EQ(app.events().listeners("pty-data"),
              (std::vector<framework::WebviewListeners>{{"main", {{event_id, 7}}}}));

    // Another web view cannot take a listener away.
    EXPECT_EQ(route(app, framework_test::caller("private-x"), "plugin:event|unlisten",
                    json{{"event", "pty-data"}, {"eventId", event_id}}),
              Answer(nullptr));
    EXPECT_EQ(app.events().listeners("pty-data").size(), 1u);

    EXPECT_EQ(route(app, main, "plugin:event|unlisten", json{{"event", "pty-data"}, {"eventId", event_id}}),
              Answer(nullptr));
    EXPECT_TRUE(app.events().listeners("pty-data").empty());
}

}  // namespace
