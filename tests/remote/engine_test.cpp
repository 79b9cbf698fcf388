#include "remote/engine.hpp"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "support/file_text.hpp"

#include "support/path_script.hpp"
#include "support/temp_folder.hpp"

namespace {

using nlohmann::json;

constexpr std::string_view kRemoteBuild = "https://panel.tolvi.test/app/remote-desktop?standalone=1";
constexpr std::string_view kMonitorBuild = "https://panel.tolvi.test/app/system-monitor?standalone=1";

TEST(EngineInfo, TakesTheFirstJsonLineAndKeepsTheIdOnlyWhileTheServiceRuns) {
    const struct {
        std::string output;
        json info;
    } cases[] = {
        {"log\r\n  {\"service\":true,\"id\":\"42\"}\n{\"x\":1}",
         {{"id", "42"}, {"installed", true}, {"service", true}}},
        {"{\"service\":false,\"id\":\"42\"}", {{"id", nullptr}, {"installed", true}, {"service", false}}},
        {"{\"service\":\"true\",\"id\":\"42\"}", {{"id", nullptr}, {"installed", true}, {"service", "true"}}},
        {"{\"service\":true}", {{"installed", true}, {"service", true}}},
        {"no json here", {{"id", nullptr}, {"installed", true}}},
        {"{broken", {{"id", nullptr}, {"installed", true}}},
        {"[1]", {{"id", nullptr}, {"installed", true}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(remote::engine_info(c.output), c.info) << c.output;
    }
}

TEST(EnginePassword, AllowsEightCharactersUpTo128BytesWithoutQuotesSpacesOrControls) {
    const struct {
        std::string password;
        bool ok;
    } cases[] = {
        {"abcdefgh", true},
        {"abcdefg", false},
        {"سلامسلام", true},
        {std::string(128, 'a'), true},
        {std::string(129, 'a'), false},
        {"abcd efgh", false},
        {"abcd\"efgh", false},
        {"abcd'efgh", false},
        {"abcd\u2019efgh", false},
        {"abcd\u201befgh", false},
        {"abcd\tefgh", false},
        {"abcd\x7f"
         "efgh",
         false},
        {"abcdefg\xff", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(remote::is_acceptable_password(c.password), c.ok) << c.password;
    }
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.write("bin/shell", "");
        tree.write("pf/TolviRemoteDesktop/TolviRemoteDesktop.exe", "");
        search = {tree.path("bin/shell"), tree.path("pf"), std::nullopt};
    }

    // An engine beside the program that prints its status and logs its flags.
    void install_own_engine(const std::string& status) {
        const std::string engine = tree.path("bin/engine/tolviremotedesktop.exe");
        tree.write("bin/engine/tolviremotedesktop.exe", "#!/bin/sh\necho \"$@\" >> \"" + tree.path("engine-argv") +
                                                            "\"\necho log line\necho '" + status + "'\n");
        std::filesystem::permissions(engine, std::filesystem::perms::owner_all);
    }

    // An engine beside the program that takes its time before it prints its status.
    void install_slow_engine(int seconds, const std::string& status) {
        const std::string engine = tree.path("bin/engine/tolviremotedesktop.exe");
        tree.write("bin/engine/tolviremotedesktop.exe",
                   "#!/bin/sh\nsleep " + std::to_string(seconds) + "\necho '" + status + "'\n");
        std::filesystem::permissions(engine, std::filesystem::perms::owner_all);
    }

    test_support::TempFolder tree;
    remote::EngineSearch search;
};

TEST_F(EngineTest, FindsTheEngineBesideTheProgramBeforeTheProgramFolders) {
    EXPECT_EQ(remote::find_engine(search), tree.path("pf/TolviRemoteDesktop/TolviRemoteDesktop.exe"));
    install_own_engine("{}");
    EXPECT_EQ(remote::find_engine(search), tree.path("bin/engine/tolviremotedesktop.exe"));
    EXPECT_EQ(remote::find_engine({std::nullopt, std::nullopt, tree.path("pf")}),
              tree.path("pf/TolviRemoteDesktop/TolviRemoteDesktop.exe"));
    EXPECT_EQ(remote::find_engine({std::nullopt, tree.path("nothing"), std::nullopt}), std::nullopt);
}

TEST_F(EngineTest, OtherBuildsRefuseEveryCommand) {
    install_own_engine("{}");
    EXPECT_EQ(remote::rd_info(search, kMonitorBuild).error(), "not the remote-desktop app");
    EXPECT_EQ(remote::rd_start(search, kMonitorBuild).error(), "not the remote-desktop app");
    EXPECT_EQ(remote::rd_set_password(search, "x", kMonitorBuild).error(), "not the remote-desktop app");
    EXPECT_EQ(remote::rd_new_password(search, kMonitorBuild).error(), "not the remote-desktop app");
    EXPECT_FALSE(std::filesystem::exists(tree.path("engine-argv")));
}

TEST_F(EngineTest, WithoutAnEngineOnlyTheInfoAnswers) {
    const remote::EngineSearch nowhere{std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(*remote::rd_info(nowhere, kRemoteBuild), json({{"installed", false}}));
    EXPECT_EQ(remote::rd_start(nowhere, kRemoteBuild).error(), "engine not installed");
    EXPECT_EQ(remote::rd_set_password(nowhere, "short", kRemoteBuild).error(), "bad password");
    EXPECT_EQ(remote::rd_set_password(nowhere, "long enough", kRemoteBuild).error(), "bad password");
    EXPECT_EQ(remote::rd_set_password(nowhere, "longenough", kRemoteBuild).error(), "engine not installed");
    EXPECT_EQ(remote::rd_new_password(nowhere, kRemoteBuild).error(), "engine not installed");
}

TEST_F(EngineTest, RunsTheEngineAndElevatesItThroughAnArgumentList) {
    install_own_engine(R"({"service":true,"id":"42"})");
    const std::string engine = tree.path("bin/engine/tolviremotedesktop.exe");
    EXPECT_EQ(*remote::rd_info(search, kRemoteBuild), json({{"id", "42"}, {"installed", true}, {"service", true}}));
    EXPECT_EQ(*remote::rd_new_password(search, kRemoteBuild), nullptr);
    EXPECT_EQ(test_support::file_text(tree.path("engine-argv")), "--tolvi-info\n--tolvi-new-password\n");

    test_support::PathScript pkexec(
        "pkexec", "printf '%s|' \"$@\" >> \"$(dirname \"$0\")/argv\"; echo >> \"$(dirname \"$0\")/argv\"");
    EXPECT_EQ(remote::rd_set_password(search, "it's-a-quote", kRemoteBuild).error(), "bad password");
    EXPECT_EQ(*remote::rd_set_password(search, "p4ss-w0rd", kRemoteBuild), nullptr);
    EXPECT_EQ(*remote::rd_start(search, kRemoteBuild), nullptr);
    for (int i = 0; i < 100 && pkexec.read("argv").find("install") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(pkexec.read("argv"), engine + "|--password|p4ss-w0rd|\n" + engine + "|--install-service|\n");
}

// Elevated calls made together take turns at the one prompt, a start that is not waited for
// included: its turn lasts until its elevated program has ended. The log shows each pkexec's
// start and end; turns never overlap.
TEST_F(EngineTest, OnePromptIsOpenAtATime) {
    install_own_engine("{}");
    test_support::PathScript pkexec("pkexec",
                                    "echo start >> \"$(dirname \"$0\")/log\"; sleep 0.2; "
                                    "echo end >> \"$(dirname \"$0\")/log\"");
    std::vector<std::future<std::expected<json, std::string>>> calls;
    for (int i = 0; i < 3; ++i) {
        calls.push_back(std::async(std::launch::async, [&] { return remote::rd_start(search, kRemoteBuild); }));
        calls.push_back(
            std::async(std::launch::async, [&] { return remote::rd_set_password(search, "p4ss-w0rd", kRemoteBuild); }));
    }
    for (auto& call : calls) {
        const auto answered = call.get();
        ASSERT_TRUE(answered) << answered.error();
        EXPECT_EQ(*answered, nullptr);
    }
    std::string expected;
    for (int i = 0; i < 6; ++i) {
        expected += "start\nend\n";
    }
    for (int i = 0; i < 100 && pkexec.read("log") != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(pkexec.read("log"), expected);
}

// The engine is waited for well past the spawn facility's 30 s default; both commands run at
// once so that the test waits 40 s only once. CTest starts this test early (its COST), beside
// the others.
TEST_F(EngineTest, AnEngineThatRuns40SecondsIsWaitedFor) {
    install_slow_engine(40, R"({"service":true,"id":"7"})");
    auto info = std::async(std::launch::async, [&] { return remote::rd_info(search, kRemoteBuild); });
    auto password = std::async(std::launch::async, [&] { return remote::rd_new_password(search, kRemoteBuild); });
    const auto answered = info.get();
    ASSERT_TRUE(answered) << answered.error();
    EXPECT_EQ(*answered, json({{"id", "7"}, {"installed", true}, {"service", true}}));
    const auto made = password.get();
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(*made, nullptr);
}

TEST_F(EngineTest, AnEngineEndedAtItsTimeLimitAnswersAFailure) {
    install_slow_engine(5, R"({"service":true,"id":"7"})");
    const auto ran = remote::run_engine(tree.path("bin/engine/tolviremotedesktop.exe"), "--tolvi-info",
                                        std::chrono::milliseconds(300));
    EXPECT_EQ(ran.error(), "the engine did not finish in time");
}

}  // namespace
