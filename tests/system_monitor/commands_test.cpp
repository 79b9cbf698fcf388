#include "../framework/call_fixture.hpp"
#include "../system_monitor/fixture_tree.hpp"
#include "../system_monitor/machine_fixture.hpp"
#include "framework/app.hpp"
#include "framework/call_router.hpp"
#include "main/command_road.hpp"

#include <gtest/gtest.h>

namespace {

using framework::Answer;
using framework_test::AnswerRecorder;
using nlohmann::json;

Answer route(framework::App& app, const std::string& name) {
    AnswerRecorder recorder;
    framework::route_call(
        framework_test::make_call(name, json::object(), recorder.resolver(), framework_test::caller("main"), &app),
        shell::command_road());
    return recorder.answers().at(0);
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

}  // namespace
