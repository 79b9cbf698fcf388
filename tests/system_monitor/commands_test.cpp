/*
 * Sends the system monitor commands over the shell's command road and checks what comes back: the
 * error without a registered state, answers read from a copied fixture tree, the argument names,
 * the order and thread of the answers, and that a hanging program delays its own command alone.
 * Tests that need a machine register the state built by MachineFixture before their first call.
 * Where timing matters they use route_call with a resolver that is called from another thread; the
 * others use route, which hands the answer back directly.
 */
#include "base/json_text.hpp"
#include "framework/app.hpp"
#include "framework/call_router.hpp"
#include "machine_fixture.hpp"
#include "main/command_dispatcher.hpp"
#include "main/command_road.hpp"
#include "platform/windows_stand_ins.hpp"
#include "support/call_fixture.hpp"
#include "support/fixture_tree.hpp"
#include "support/path_script.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using framework::Answer;
using framework_test::AnswerRecorder;
using nlohmann::json;

// Runs one command over the shell's own road and returns its answer, so that a test reads it like
// a plain call. Without arguments the command gets an empty object, not null.
Answer route(framework::App& app, const std::string& name, json args = json::object()) {
    return framework_test::route_through(shell::command_road(), app, name, std::move(args));
}

TEST(SysmonCommands, WithoutMachineStateTheStateTextAnswers) {
    framework::App app;
    for (const std::string name : {"sysmon_snapshot", "sysmon_processes"}) {
        const Answer answer = route(app, name);
        ASSERT_FALSE(answer);
        // The message has to name both the field and the command that lacks its state; starts_with
        // leaves room for more text behind them.
        EXPECT_TRUE(answer.error().starts_with("state not managed for field `state` on command `" + name + "`"))
            << answer.error();
    }
}

TEST(SysmonCommands, AnswerFromTheRegisteredMachineState) {
    test_support::FixtureTree tree("proc-basic");
    MachineFixture fixture;
    framework::App app;
    // The state has to be registered before the first call, or the commands answer with the error
    // of the test above.
    app.states().manage(fixture.build(tree.root()));
    const Answer snapshot = route(app, "sysmon_snapshot");
    ASSERT_TRUE(snapshot) << snapshot.error();
    EXPECT_EQ((*snapshot)["processes"], 7);
    const Answer processes = route(app, "sysmon_processes");
    ASSERT_TRUE(processes) << processes.error();
    // 40 is the self_pid that MachineFixture sets. The answer is written as text and parsed back,
    // so the check covers the JSON that leaves the program too.
    EXPECT_EQ(json::parse(base::to_json_text(*processes))["self"], 40);
}

// Each command with the argument object that the page sends it (web/app/sampling.js,
// list_views.js and selection.js), so that a key renamed on one side fails here.
TEST(SysmonCommands, EveryCommandTakesTheArgumentsThePageSends) {
    const std::map<std::string, json> page_calls = {
        {"sysmon_app_windows", json::object()},
        {"sysmon_gpus", json::object()},
        {"sysmon_kill", {{"pid", 4000000}, {"tree", true}}},
        {"sysmon_priority", {{"pid", 4000000}, {"level", "efficiency"}}},
        {"sysmon_processes", json::object()},
        {"sysmon_run", {{"cmd", "notepad"}}},
        {"sysmon_services", json::object()},
        {"sysmon_snapshot", json::object()},
        {"sysmon_startup", json::object()},
    };
    std::vector<std::string> served;
    for (const framework::CommandRow& row : shell::command_table()) {
        if (row.name.starts_with("sysmon_")) {
            served.emplace_back(row.name);
        }
    }
    std::vector<std::string> called;
    for (const auto& [name, args] : page_calls) {
        called.push_back(name);
    }
    // The map yields its names in byte order while served keeps the order of the command table, so
    // this also requires the sysmon rows to be sorted there. A new sysmon command fails here until
    // page_calls has an entry for it.
    EXPECT_EQ(called, served);

    // Recorded stand-ins of the programs the bodies run, so that nothing reaches the machine.
    test_support::PathScript programs("powershell", "echo '[]'");
    programs.add("cmd", "exit 0");
    programs.add("taskkill.exe", "exit 128");
    programs.add("nvidia-smi", "exit 9");
    test_support::FixtureTree tree("proc-basic");
    MachineFixture fixture;
    framework::App app;
    app.states().manage(fixture.build(tree.root()));
    for (const auto& [name, args] : page_calls) {
        SCOPED_TRACE(name + " " + args.dump());
        const Answer answer = route(app, name, args);
        if (!answer) {
            EXPECT_FALSE(answer.error().starts_with("invalid args")) << answer.error();
            EXPECT_FALSE(answer.error().starts_with("Command ")) << answer.error();
        }
    }
}

TEST(SysmonCommands, CallsAreAnsweredOffTheCallingThreadInTheirOrder) {
    test_support::FixtureTree tree("proc-basic");
    MachineFixture fixture;
    framework::App app;
    app.states().manage(fixture.build(tree.root()));
    std::mutex mutex;
    std::vector<std::string> order;
    std::vector<std::thread::id> threads;
    // The resolver runs later and on another thread, so it keeps its own copy of the name. The
    // vectors are shared by reference, which is why they are touched under the mutex.
    const auto recorded = [&](std::string name) {
        return framework::Resolver([&, name](Answer answer) {
            std::lock_guard lock(mutex);
            EXPECT_TRUE(answer) << name;
            order.push_back(name);
            threads.push_back(std::this_thread::get_id());
        });
    };
    std::vector<std::string> sent;
    for (int i = 0; i < 20; ++i) {
        // The two commands alternate, 0 giving sysmon_processes and 1 giving sysmon_snapshot, so
        // that two swapped neighbours show up in the comparison.
        sent.push_back(i % 2 == 0 ? "sysmon_processes" : "sysmon_snapshot");
    }
    AnswerRecorder last;
    for (const auto& name : sent) {
        framework::route_call(
            framework_test::make_call(name, json::object(), recorded(name), framework_test::caller("main"), &app),
            shell::command_road());
    }
    // This 21st call marks the end: answers come in the order of the calls, so once it is answered
    // the 20 before it have been recorded. If the order broke, the comparison below would fail.
    framework::route_call(framework_test::make_call("sysmon_snapshot", json::object(), last.resolver(),
                                                    framework_test::caller("main"), &app),
                          shell::command_road());
    ASSERT_EQ(last.wait_for(1).size(), 1u);
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, sent);
    for (const auto& id : threads) {
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

// A systemctl that never answers holds up only the services list: the sampling answers at
// once while the list waits, and the list still gets its own answer when systemctl ends.
TEST(SysmonCommands, AHungSystemctlHoldsUpOnlyTheServicesList) {
    platform::register_windows_stand_ins();
    const test_support::TempFolder gate("tl-gate");
    // The script polls for the file "go" in the gate folder and prints an empty list once it is
    // there. The gate is declared first, so it outlives the script that looks into it.
    const test_support::PathScript systemctl(
        "systemctl", "while [ ! -e '" + gate.path("go") + "' ]; do sleep 0.05; done; echo '[]'");
    test_support::FixtureTree tree("proc-basic");
    MachineFixture fixture;
    framework::App app;
    app.states().manage(fixture.build(tree.root()));
    AnswerRecorder services;
    framework::route_call(framework_test::make_call("sysmon_services", json::object(), services.resolver(),
                                                    framework_test::caller("main"), &app),
                          shell::command_road());
    for (const std::string name : {"sysmon_snapshot", "sysmon_processes", "sysmon_kill"}) {
        SCOPED_TRACE(name);
        // Only the arrival of an answer counts in this loop, so the kill may just as well answer
        // with an error.
        const json args = name == "sysmon_kill" ? json{{"pid", 4000000}} : json::object();
        AnswerRecorder answered;
        framework::route_call(
            framework_test::make_call(name, args, answered.resolver(), framework_test::caller("main"), &app),
            shell::command_road());
        EXPECT_EQ(answered.wait_for(1).size(), 1u);
    }
    // This has to be checked before the gate opens: the services call was sent first and still has
    // no answer after three later calls got theirs.
    EXPECT_TRUE(services.answers().empty());
    gate.write("go", "");
    const auto listed = services.wait_for(1);
    ASSERT_EQ(listed.size(), 1u);
    ASSERT_TRUE(listed[0]) << listed[0].error();
    EXPECT_EQ((*listed[0])["services"], json::array());
}

}  // namespace
