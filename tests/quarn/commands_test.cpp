#include "framework/app.hpp"
#include "framework/call_router.hpp"
#include "main/command_road.hpp"
#include "quarn/download_slot.hpp"
#include "quarn/slot_registration.hpp"
#include "support/call_fixture.hpp"
#include "support/path_script.hpp"
#include "support/private_temp.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using framework::Answer;
using framework_test::AnswerRecorder;
using nlohmann::json;

// Sends every call at once, the way a page that does not wait would, and answers in call order.
std::vector<Answer> route_all(framework::App& app, const std::vector<std::pair<std::string, json>>& calls) {
    std::vector<AnswerRecorder> recorders(calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        framework::route_call(framework_test::make_call(calls[i].first, calls[i].second, recorders[i].resolver(),
                                                        framework_test::caller("main"), &app),
                              shell::command_road());
    }
    std::vector<Answer> answers;
    for (const auto& recorder : recorders) {
        answers.push_back(recorder.wait_for(1).at(0));
    }
    return answers;
}

TEST(QuarnCommands, ChunksAreAppliedInTheOrderTheyCame) {
    test_support::private_temp();
    framework::App app;
    quarn::register_download_slots(app.states());
    std::vector<std::pair<std::string, json>> calls{{"tolvi_quarn_begin", {{"filename", "a.exe"}, {"total", nullptr}}}};
    for (int i = 0; i < 20; ++i) {
        calls.push_back({"tolvi_quarn_chunk", {{"data", "QUJD"}}});
    }
    calls.push_back({"tolvi_quarn_cancel", json::object()});
    calls.push_back({"tolvi_quarn_chunk", {{"data", "QUJD"}}});
    const auto answers = route_all(app, calls);
    ASSERT_TRUE(answers[0]) << answers[0].error();
    EXPECT_EQ(*answers[0], test_support::private_temp() + "/tolvi-quarn/a.exe");
    for (int i = 1; i <= 20; ++i) {
        ASSERT_TRUE(answers[static_cast<std::size_t>(i)]);
        EXPECT_EQ(*answers[static_cast<std::size_t>(i)], 3 * i);
    }
    EXPECT_EQ(*answers[21], nullptr);
    EXPECT_EQ(answers[22].error(), "no download in progress");
}

// The installer waits until the test lets it end; the slot takes the next download meanwhile.
TEST(QuarnCommands, ARunningInstallHoldsUpNoLaterDownload) {
    test_support::private_temp();
    test_support::PathScript tools("osslsigncode", "exit 0");
    const std::string go = tools.folder() + "/go";
    tools.add("cmd", "while [ ! -e '" + go + "' ]; do sleep 0.02; done");
    framework::App app;
    quarn::register_download_slots(app.states());
    ASSERT_TRUE(
        route_all(app, {{"tolvi_quarn_begin", {{"filename", "a.exe"}}}, {"tolvi_quarn_chunk", {{"data", "TVo="}}}})[1]);
    AnswerRecorder install;
    framework::route_call(framework_test::make_call("tolvi_quarn_install", json::object(), install.resolver(),
                                                    framework_test::caller("main"), &app),
                          shell::command_road());
    const auto later = route_all(app, {{"tolvi_quarn_begin", {{"filename", "b.exe"}}},
                                       {"tolvi_quarn_chunk", {{"data", "TVo="}}},
                                       {"tolvi_quarn_cancel", json::object()}});
    EXPECT_EQ(*later[0], test_support::private_temp() + "/tolvi-quarn/b.exe");
    EXPECT_EQ(*later[1], 2);
    EXPECT_EQ(*later[2], nullptr);
    EXPECT_TRUE(install.answers().empty());
    std::ofstream(go).put('\n');
    const auto answers = install.wait_for(1);
    ASSERT_EQ(answers.size(), 1U);
    ASSERT_TRUE(answers[0]) << answers[0].error();
    EXPECT_EQ(*answers[0], json({{"exit", 0}}));
}

TEST(QuarnCommands, ArgumentsAndStateAreReadFirst) {
    framework::App app;
    auto answers = route_all(app, {{"tolvi_quarn_chunk", {{"data", "QUJD"}}}});
    EXPECT_TRUE(answers[0].error().starts_with("state not managed for field `slot` on command `tolvi_quarn_chunk`"))
        << answers[0].error();
    quarn::register_download_slots(app.states());
    answers = route_all(app, {{"tolvi_quarn_begin", {{"filename", 4}}},
                              {"tolvi_quarn_install", {{"kind", nullptr}}},
                              {"tolvi_quarn_launch", {{"path", "/nowhere/chess"}}},
                              {"tolvi_update_install", json::object()},
                              {"tolvi_rd_info", json::object()}});
    EXPECT_TRUE(answers[0].error().starts_with("invalid args `filename` for command `tolvi_quarn_begin`"))
        << answers[0].error();
    EXPECT_EQ(answers[1].error(), "no download in progress");
    EXPECT_EQ(answers[2].error(), "not a Tolvi program");
    EXPECT_EQ(answers[3].error(), "no download in progress");
    EXPECT_EQ(answers[4].error(), "not the remote-desktop app");
}

// Once an update has started the program ends shortly; until then the update slot takes no
// second one, while the catalogue slot goes on.
TEST(QuarnCommands, AfterAnUpdateStartedTheUpdateSlotRefusesEveryCommand) {
    test_support::private_temp();
    framework::App app;
    quarn::register_download_slots(app.states());
    app.states().get<quarn::UpdateSlot>()->started = true;
    const auto answers = route_all(app, {{"tolvi_update_begin", {{"filename", "Setup.exe"}}},
                                         {"tolvi_update_chunk", {{"data", "TVo="}}},
                                         {"tolvi_update_install", json::object()},
                                         {"tolvi_quarn_begin", {{"filename", "a.exe"}}}});
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(answers[i], Answer(std::unexpected(std::string(quarn::kUpdateStarted)))) << i;
    }
    EXPECT_TRUE(answers[3]) << answers[3].error();
}

}  // namespace
