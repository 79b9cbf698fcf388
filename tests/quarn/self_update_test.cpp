#include "quarn/self_update.hpp"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/json_text.hpp"
#include "support/base64_text.hpp"
#include "support/file_text.hpp"
#include "support/path_script.hpp"
#include "support/private_temp.hpp"
#include "support/signed_installers.hpp"

namespace {

namespace fs = std::filesystem;

TEST(UpdateProgress, RoundsHalvesUpAndKeepsItsFieldOrder) {
    const struct {
        std::uint64_t received, total;
        std::int32_t percent;
    } cases[] = {
        {1, 3, 33},
        {1, 8, 13},
        {1, 201, 0},
        {2, 3, 67},
        {100, 0, -1},
        {0, 0, -1},
        {121, 120, 100},
        {UINT64_MAX, UINT64_MAX, 100},
        {UINT64_MAX / 2, UINT64_MAX, 50},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quarn::update_percent(c.received, c.total), c.percent) << c.received << "/" << c.total;
    }
    EXPECT_EQ(base::to_json_text(quarn::update_progress(1048576, 4194304)),
              R"({"received":1048576,"total":4194304,"percent":25})");
}

TEST(UpdateInstallerStart, ChoosesTheStartByTheNamesEnding) {
    using Args = std::vector<std::string>;
    const auto windows = quarn::update_installer_start("/t/Setup.EXE");
    EXPECT_EQ(windows.program, "cmd");
    EXPECT_EQ(windows.args, (Args{"/C", "start", "", "/t/Setup.EXE", "/S", "/UPDATE", "/R"}));
    EXPECT_EQ(quarn::update_installer_start("/t/setup.msi").program, "cmd");
    EXPECT_EQ(quarn::update_installer_start("/t/x.AppImage").program, "/t/x.AppImage");
    EXPECT_EQ(quarn::update_installer_start("/t/x.deb").args, Args{"/t/x.deb"});
}

class UpdateInstallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test_support::private_temp();
        installers = new test_support::SignedInstallers();
    }
    static void TearDownTestSuite() { delete installers; }

    void SetUp() override { ASSERT_TRUE(installers->made()); }

    std::string bytes_of(const std::string& name) const { return test_support::file_text(installers->path(name)); }

    // Streams the first or the second part of the installer's bytes.
    void stream_half(const std::string& name, bool first) {
        const std::string bytes = bytes_of(name);
        EXPECT_TRUE(
            quarn::append_chunk(slot, test_support::base64_text(first ? bytes.substr(0, 1200) : bytes.substr(1200))));
    }

    static test_support::SignedInstallers* installers;
    test_support::PathScript cmd{"cmd", "echo \"$@\" > \"$(dirname \"$0\")/argv\""};
    framework::App app;
    quarn::UpdateSlot slot;
    platform::InstallerVerifier verifier{platform::TrustAnchors{installers->test_ca(), {}, "", ""}};
};

test_support::SignedInstallers* UpdateInstallTest::installers = nullptr;

TEST_F(UpdateInstallTest, ChecksTheDownloadAndKeepsItWhateverHappens) {
    EXPECT_EQ(quarn::update_install(app, slot, verifier).error(), "no download in progress");
    const auto path = quarn::begin_download(slot, quarn::kUpdateFolder, "Setup.exe", bytes_of("signed.exe").size());
    ASSERT_TRUE(path);
    EXPECT_EQ(quarn::update_install(app, slot, verifier).error(), "incomplete download");
    stream_half("signed.exe", true);
    EXPECT_EQ(quarn::update_install(app, slot, verifier).error(), "size mismatch");
    std::ofstream(*path, std::ios::app) << "x";
    EXPECT_EQ(quarn::update_install(app, slot, verifier).error(), "incomplete download");

    ASSERT_TRUE(quarn::begin_download(slot, quarn::kUpdateFolder, "Setup.exe", std::nullopt));
    const std::string unsigned_bytes = bytes_of("unsigned.exe");
    ASSERT_TRUE(quarn::append_chunk(slot, test_support::base64_text(unsigned_bytes)));
    EXPECT_EQ(quarn::update_install(app, slot, verifier).error(), "installer signature not verified");
    EXPECT_EQ(fs::file_size(*path), unsigned_bytes.size());
    EXPECT_EQ(quarn::peek_download(slot)->received, unsigned_bytes.size());
    EXPECT_FALSE(fs::exists(cmd.folder() + "/argv"));
    // Each failed check put the file back and left no folder of its own behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(*path).parent_path()), fs::directory_iterator()), 1);

    // The download folder went with the file: the same answer as for the file alone, nothing made again.
    fs::remove_all(fs::path(*path).parent_path());
    EXPECT_EQ(quarn::update_install(app, slot, verifier).error(), "incomplete download");
    EXPECT_FALSE(fs::exists(fs::path(*path).parent_path()));
}

// The started file is the checked one: a page that begins the same name again and writes to it
// right after the answer reaches a new file, not the installer's.
TEST_F(UpdateInstallTest, AVerifiedInstallerStartsFromAFolderOfItsOwnAndTheProgramEndsWithCodeZero) {
    // Forked, so that the child shares this test's download folder and stand-in cmd.
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string shared = test_support::private_temp() + "/tolvi-update/Setup.EXE";
    EXPECT_EXIT(
        {
            const auto path = quarn::begin_download(slot, quarn::kUpdateFolder, "Setup.EXE",
                                                    bytes_of("signed.exe").size());
            stream_half("signed.exe", true);
            stream_half("signed.exe", false);
            const auto answer = quarn::update_install(app, slot, verifier);
            if (!answer || *answer != *path) {
                std::_Exit(3);
            }
            // One update at a time: until the program has ended, a second one is refused.
            if (quarn::update_install(app, slot, verifier).error() != quarn::kUpdateStarted ||
                quarn::refusal_of(slot) != quarn::kUpdateStarted) {
                std::_Exit(6);
            }
            if (quarn::append_chunk(slot, test_support::base64_text("late")).error() != "no download in progress" ||
                !quarn::begin_download(slot, quarn::kUpdateFolder, "Setup.EXE", std::nullopt) ||
                !quarn::append_chunk(slot, test_support::base64_text("unsigned"))) {
                std::_Exit(5);
            }
            std::this_thread::sleep_for(std::chrono::seconds(5));
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(0), "");
    for (int i = 0; i < 100 && !fs::exists(cmd.folder() + "/argv"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string argv = cmd.read("argv");
    const std::string head = "/C start  ";
    const std::string tail = " /S /UPDATE /R\n";
    ASSERT_TRUE(argv.starts_with(head) && argv.ends_with(tail)) << argv;
    const std::string started = argv.substr(head.size(), argv.size() - head.size() - tail.size());
    EXPECT_TRUE(started.starts_with(test_support::private_temp() + "/tolvi-update/job-")) << started;
    EXPECT_TRUE(started.ends_with("/Setup.EXE")) << started;
    EXPECT_EQ(test_support::file_text(started), bytes_of("signed.exe"));
    EXPECT_EQ(test_support::file_text(shared), "unsigned");
}

}  // namespace
