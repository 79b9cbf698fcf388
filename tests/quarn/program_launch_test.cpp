#include "quarn/program_launch.hpp"

#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <thread>

#include "quarn/download_slot.hpp"
#include "support/path_script.hpp"
#include "support/private_temp.hpp"
#include "support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;

TEST(PickProgram, KeepsProgramsThatAreNotUninstallersInByteOrder) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(quarn::pick_program("/f", {"tool.exe", "App.exe", "Uninstall.exe", "readme.txt"}),
              (Names{"/f/App.exe", "/f/tool.exe"}));
    EXPECT_EQ(quarn::pick_program("/f", {"unins000.exe", "UNINS.EXE"}), Names{});
    EXPECT_EQ(quarn::pick_program("/f", {"B.EXE", "a.exe"}), (Names{"/f/B.EXE", "/f/a.exe"}));
}

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::private_temp(); }

    std::string started() const { return explorer.read("argv"); }

    test_support::PathScript explorer{"explorer.exe", "echo \"$@\" >> \"$(dirname \"$0\")/argv\""};
    test_support::TempFolder tree;
};

TEST_F(LaunchTest, StartsTheProgramOrTheMainProgramOfItsFolder) {
    tree.write("TOLVI Chess/tool.exe", "");
    tree.write("TOLVI Chess/App.exe", "");
    tree.write("TOLVI Chess/Uninstall.exe", "");
    tree.write("تولوی/unins000.exe", "");
    ASSERT_TRUE(quarn::launch_program("\"" + tree.path("TOLVI Chess") + "\""));
    ASSERT_TRUE(quarn::launch_program(tree.path("TOLVI Chess/tool.exe")));
    EXPECT_EQ(quarn::launch_program(tree.path("تولوی")).error(), "no program in this folder");
    for (int i = 0; i < 500 && std::ranges::count(started(), '\n') < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Both were started without waiting, so either may have written first.
    const std::string both = started();
    const std::string app = tree.path("TOLVI Chess/App.exe") + "\n";
    const std::string tool = tree.path("TOLVI Chess/tool.exe") + "\n";
    EXPECT_TRUE(both == app + tool || both == tool + app) << both;
}

TEST_F(LaunchTest, RefusesOtherProgramsMissingOnesAndTheDownloadFolders) {
    tree.write("chess/App.exe", "");
    EXPECT_EQ(quarn::launch_program(tree.path("chess")).error(), "not a Tolvi program");
    EXPECT_EQ(quarn::launch_program(tree.path("tolvi/none.exe")).error(), "not installed");
    EXPECT_EQ(quarn::launch_program(std::string("/tolvi\0x", 8)).error(),
              "strings passed to WinAPI cannot contain NULs");

    quarn::QuarnSlot slot;
    const auto downloaded = quarn::begin_download(slot, quarn::kQuarnFolder, "payload.exe", std::nullopt);
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(quarn::launch_program(*downloaded).error(), "not installed");
    EXPECT_EQ(quarn::launch_program(fs::path(*downloaded).parent_path().string()).error(), "not installed");
    // A link from an install folder into the download folder leads there all the same.
    tree.link("tolvi/App.exe", *downloaded);
    EXPECT_EQ(quarn::launch_program(tree.path("tolvi")).error(), "not installed");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(started(), "");
}

// The word and the download folders are tested on the real path, and that path is what starts.
TEST_F(LaunchTest, TestsAndStartsTheRealPath) {
    quarn::QuarnSlot slot;
    ASSERT_TRUE(quarn::begin_download(slot, quarn::kQuarnFolder, "payload.exe", std::nullopt));
    std::string climb = quarn::download_folder(quarn::kQuarnFolder);
    for (const char c : quarn::download_folder(quarn::kQuarnFolder)) {
        if (c == '/') {
            climb += "/..";
        }
    }
    tree.write("Tolvi Chess/App.exe", "");
    tree.link("tolvi-id.exe", "/usr/bin/id");
    tree.link("Tolvi Games/App.exe", "/usr/bin/id");
    const struct {
        std::string path;
        std::string refusal;
    } refused[] = {
        {climb + "/usr/bin/id", "not a Tolvi program"},
        {tree.path("tolvi-id.exe"), "not a Tolvi program"},
        {tree.path("Tolvi Games"), "not a Tolvi program"},
    };
    for (const auto& c : refused) {
        const auto answer = quarn::launch_program(c.path);
        ASSERT_FALSE(answer) << c.path;
        EXPECT_EQ(answer.error(), c.refusal) << c.path;
    }
    ASSERT_TRUE(quarn::launch_program(tree.path("Tolvi Chess/../Tolvi Chess/./App.exe")));
    for (int i = 0; i < 500 && started().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(started(), tree.path("Tolvi Chess/App.exe") + "\n");
}

}  // namespace
