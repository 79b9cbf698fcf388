#include "../framework/call_fixture.hpp"
#include "../system_monitor/fixture_tree.hpp"
#include "../system_monitor/machine_fixture.hpp"
#include "framework/app.hpp"
#include "framework/call_router.hpp"
#include "main/command_road.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using framework::Answer;
using framework_test::AnswerRecorder;
using nlohmann::json;

Answer route(framework::App& app, const std::string& name) {
    AnswerRecorder recorder;
    framework::route_call(
        framework_test::make_call(name, json::object(), recorder.resolver(), framework_test::caller("main"), &app),
        shell::command_road());
    return recorder.wait_for(1).at(0);
}

TEST(SysmonCommands, WithoutMachineStateTheStateTextAnswers) {
    framework::App app;
    for (const std::string name : {"sysmon_snapshot", "sysmon_processes"}) {
        const Answer answer = route(app, name);
        ASSERT_FALSE(answer);
        EXPECT_TRUE(answer.error().starts_with("state not managed for field `state` on command `" + name + "`"))
            << answer.error();
    }
}

TEST(SysmonCommands, AnswerFromTheRegisteredMachineState) {
    FixtureTree tree("proc-basic");
    MachineFixture fixture;
    framework::App app;
    app.states().manage(fixture.build(tree.root()));
    const Answer snapshot = route(app, "sysmon_snapshot");
    ASSERT_TRUE(snapshot) << snapshot.error();
    EXPECT_EQ((*snapshot)["processes"], 7);
    const Answer processes = route(app, "sysmon_processes");
    ASSERT_TRUE(processes) << processes.error();
    EXPECT_EQ((*processes)["self"], 40);
}

TEST(SysmonCommands, CallsAreAnsweredOffTheCallingThreadInTheirOrder) {
    FixtureTree tree("proc-basic");
    MachineFixture fixture;
    framework::App app;
    app.states().manage(fixture.build(tree.root()));
    std::mutex mutex;
    std::vector<std::string> order;
    std::vector<std::thread::id> threads;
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
        sent.push_back(i % 2 == 0 ? "sysmon_processes" : "sysmon_snapshot");
    }
    AnswerRecorder last;
    for (const auto& name : sent) {
        framework::route_call(framework_test::make_call(name, json::object(), recorded(name), framework_test::caller("main"), &app),
                              shell::command_road());
    }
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

}  // namespace
