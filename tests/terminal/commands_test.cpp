/*
 * Sends JSON calls through the command road to a fresh app and compares the texts of the refusals.
 * What is pinned is the order of the checks: a missing session table answers first, then a bad
 * argument, and last the panel gate. No case gets past the gate, so no shell is started here.
 */
#include "framework/app.hpp"
#include "framework/call_router.hpp"
#include "main/command_road.hpp"
#include "support/call_fixture.hpp"
#include "terminal/panel_gate.hpp"
#include "terminal/session_table.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

using framework::Answer;
using framework_test::AnswerRecorder;
using nlohmann::json;

Answer route(framework::App& app, const std::string& name, json args) {
    return framework_test::route_through(shell::command_road(), app, name, std::move(args));
}

// This build's panel address names the System Monitor, as the shipped one does.
TEST(TerminalCommands, WithoutTheTableTheStateTextAnswersFirstAndTheShellListIsGated) {
    framework::App app;
    for (const std::string name : {"pty_spawn", "pty_write", "pty_resize", "pty_kill"}) {
        // Only the id is given, so pty_write also lacks its data and pty_resize its cols and rows;
        // the state text still wins.
        const Answer answer = route(app, name, json{{"id", 1}});
        ASSERT_FALSE(answer);
        EXPECT_TRUE(answer.error().starts_with("state not managed for field `state` on command `" + name + "`"))
            << answer.error();
    }
    EXPECT_EQ(route(app, "pty_shells", json::object()), std::unexpected(std::string(terminal::kPanelApp.refusal)));
}

TEST(TerminalCommands, ArgumentsAreReadBeforeTheGate) {
    framework::App app;
    // With the table managed the state check passes, so the refusals behind it can show.
    app.states().manage(std::make_shared<terminal::SessionTable>());
    const std::string gate(terminal::kPanelApp.refusal);
    struct Case {
        std::string name;
        json args;
        Answer answer;
    };
    // The first four rows fail while arguments are read: 65536 is one past the largest u16, and -1
    // is below its range. The other four are well formed and get as far as the gate: null stands
    // for a value left out, empty data and zero sizes are accepted, and 4294967295 is the largest
    // u32.
    const Case cases[] = {
        {"pty_resize",
         {{"id", 1}, {"cols", 65536}, {"rows", 2}},
         std::unexpected("invalid args `cols` for command `pty_resize`: invalid value: integer `65536`, expected u16")},
        {"pty_resize",
         {{"id", 1}, {"rows", 2}},
         std::unexpected("invalid args `cols` for command `pty_resize`: command pty_resize missing required key cols")},
        {"pty_write",
         {{"id", 1}},
         std::unexpected("invalid args `data` for command `pty_write`: command pty_write missing required key data")},
        {"pty_spawn",
         {{"cols", -1}},
         std::unexpected("invalid args `cols` for command `pty_spawn`: invalid value: integer `-1`, expected u16")},
        {"pty_spawn", {{"shell", nullptr}, {"cwd", nullptr}, {"rows", nullptr}}, std::unexpected(gate)},
        {"pty_write", {{"id", 1}, {"data", ""}}, std::unexpected(gate)},
        {"pty_resize", {{"id", 1}, {"cols", 0}, {"rows", 0}}, std::unexpected(gate)},
        {"pty_kill", {{"id", 4294967295U}}, std::unexpected(gate)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(route(app, c.name, c.args), c.answer) << c.name << " " << c.args.dump();
    }
}

}  // namespace
