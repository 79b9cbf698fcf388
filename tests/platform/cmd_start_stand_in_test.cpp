#include "platform/linux/cmd_start_stand_in.hpp"

#include "support/captured_streams.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

TEST(StartPlan, ChoosesHowToStartTheText) {
    test_support::TempFolder tree;
    tree.write("my tools/run me", "#!/bin/sh\n");
    std::filesystem::permissions(tree.path("my tools/run me"), std::filesystem::perms::owner_all);
    tree.write("-notes.txt", "text");
    const std::string here = std::filesystem::current_path();
    std::filesystem::current_path(tree.root());
    const struct {
        std::string text;
        platform::StartPlan expected;
    } cases[] = {
        {tree.path("my tools/run me"), {tree.path("my tools/run me"), {}}},
        {"-notes.txt", {"xdg-open", {tree.path("-notes.txt")}}},
        {tree.path("my tools"), {"xdg-open", {tree.path("my tools")}}},
        {"https://example.test/a b", {"xdg-open", {"https://example.test/a b"}}},
        {"gedit notes.txt", {"/bin/sh", {"-c", "gedit notes.txt"}}},
        {"c:", {"/bin/sh", {"-c", "c:"}}},
    };
    for (const auto& c : cases) {
        const auto plan = platform::start_plan(c.text);
        EXPECT_EQ(plan.program, c.expected.program) << c.text;
        EXPECT_EQ(plan.args, c.expected.args) << c.text;
    }
    std::filesystem::current_path(here);
}

TEST(CmdStart, StartsAPathWithBlanksWithoutWaiting) {
    test_support::TempFolder tree;
    const std::string program = tree.path("my tools/write marker");
    tree.write("my tools/write marker", "#!/bin/sh\nsleep 0.2\necho started > \"" + tree.path("marker") + "\"\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const auto result = platform::cmd_stand_in({"/c", "start", "", program});
    EXPECT_EQ(result.exit_code, 0);
    for (int i = 0; i < 500 && !std::filesystem::exists(tree.path("marker")); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(std::filesystem::exists(tree.path("marker")));
    EXPECT_EQ(platform::cmd_stand_in({"/c", "start", "title", program}).exit_code, 1);
    EXPECT_EQ(platform::cmd_stand_in({"/k", "start", "", program}).exit_code, 1);
}

// start /wait waits for the program however much it prints, and leaves its output where cmd's goes.
TEST(CmdStart, WaitsForAProgramThatPrints20MiB) {
    test_support::TempFolder tree;
    const std::string program = tree.path("setup.exe");
    tree.write("setup.exe",
               "#!/bin/sh\nhead -c 20971520 /dev/zero\necho \"$@\" > \"" + tree.path("finished") + "\"\nexit 5\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    platform::RunResult result{};
    {
        const test_support::CapturedStreams captured(tree.path("printed"));
        result = platform::cmd_stand_in({"/C", "start", "", "/wait", program, "/S"});
    }
    EXPECT_EQ(result.exit_code, 5) << result.err;
    EXPECT_EQ(tree.read("finished"), "/S\n");
    EXPECT_EQ(std::filesystem::file_size(tree.path("printed")), 20971520u);
}

}  // namespace
