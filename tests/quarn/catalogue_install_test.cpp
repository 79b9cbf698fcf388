#include "quarn/catalogue_install.hpp"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

#include "support/file_text.hpp"

#include "support/base64_text.hpp"
#include "support/captured_streams.hpp"
#include "support/path_script.hpp"
#include "support/private_temp.hpp"
#include "support/signed_installers.hpp"

namespace {

namespace fs = std::filesystem;

class CatalogueInstallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test_support::private_temp();
        installers = new test_support::SignedInstallers();
    }
    static void TearDownTestSuite() { delete installers; }

    void SetUp() override {
        ASSERT_TRUE(installers->made());
        fs::remove_all(test_support::private_temp() + "/tolvi-quarn");
        // The stand-in cmd logs its arguments one a line and exits with the code in exit-code.
        cmd.add("cmd", "for a in \"$@\"; do echo \"$a\" >> \"" + cmd.folder() +
                           "/argv\"; done\n"
                           "exit $(cat \"" +
                           cmd.folder() + "/exit-code\" 2>/dev/null || echo 0)");
    }

    // Streams the file into the slot under the name, announcing `total`.
    std::string stream(const std::string& file, const std::string& name, std::optional<std::uint64_t> total = {}) {
        const auto path = quarn::begin_download(slot, quarn::kQuarnFolder, name, total);
        EXPECT_TRUE(path) << path.error();
        EXPECT_TRUE(quarn::append_chunk(slot, test_support::base64_text(test_support::file_text(file))));
        return *path;
    }

    bool cmd_ran() const { return fs::exists(cmd.folder() + "/argv"); }

    static test_support::SignedInstallers* installers;
    test_support::PathScript cmd{"cmd", "exit 0"};
    quarn::QuarnSlot slot;
    platform::InstallerVerifier verifier{platform::TrustAnchors{installers->test_ca(), {}, "", ""}};
};

test_support::SignedInstallers* CatalogueInstallTest::installers = nullptr;

TEST_F(CatalogueInstallTest, ASignedInstallerRunsSilentlyFromAFolderOfItsOwnAndIsDeleted) {
    cmd.write("exit-code", "3");
    const std::string shared = stream(installers->path("signed.exe"), "Setup.exe", 0);
    const auto answer = quarn::install_download(slot, verifier);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, nlohmann::json({{"exit", 3}}));

    const std::string argv = cmd.read("argv");
    const std::string head = "/C\nstart\n\n/wait\n";
    ASSERT_TRUE(argv.starts_with(head)) << argv;
    const std::string ran = argv.substr(head.size(), argv.find('\n', head.size()) - head.size());
    EXPECT_TRUE(argv.ends_with("\n/S\n")) << argv;
    EXPECT_NE(ran, shared);
    EXPECT_TRUE(ran.starts_with(test_support::private_temp() + "/tolvi-quarn/job-")) << ran;
    EXPECT_TRUE(ran.ends_with("/Setup.exe")) << ran;
    EXPECT_FALSE(fs::exists(ran));
    EXPECT_FALSE(fs::exists(fs::path(ran).parent_path()));
    EXPECT_EQ(quarn::install_download(slot, verifier).error(), "no download in progress");
}

TEST_F(CatalogueInstallTest, UnverifiedInstallersAreDeletedAndNeverStarted) {
    for (const std::string name : {"unsigned.exe", "tampered.exe", "foreign.exe"}) {
        const std::string shared = stream(installers->path(name), "setup.exe");
        EXPECT_EQ(quarn::install_download(slot, verifier).error(), "installer signature not verified") << name;
        EXPECT_FALSE(cmd_ran()) << name;
        EXPECT_FALSE(fs::exists(shared));
    }
    EXPECT_EQ(fs::directory_iterator(test_support::private_temp() + "/tolvi-quarn"), fs::directory_iterator());

    // A kind without a verifier, and no verifier tool at all.
    stream(installers->path("signed.exe"), "tool.AppImage");
    EXPECT_EQ(quarn::install_download(slot, verifier).error(), "installer signature not verified");
    stream(installers->path("signed.exe"), "tool.deb");
    EXPECT_EQ(quarn::install_download(slot, verifier).error(), "installer signature not verified");
    stream(installers->path("signed.exe"), "setup.exe");
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", cmd.folder().c_str(), 1);
    EXPECT_EQ(quarn::install_download(slot, verifier).error(), "installer signature not verified");
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(cmd_ran());
}

TEST_F(CatalogueInstallTest, AnIncompleteDownloadIsDeleted) {
    const std::string shared = stream(installers->path("signed.exe"), "setup.exe", 99999);
    EXPECT_EQ(quarn::install_download(slot, verifier).error(), "incomplete download");
    EXPECT_FALSE(fs::exists(shared));

    ASSERT_TRUE(quarn::begin_download(slot, quarn::kQuarnFolder, "setup.exe", std::nullopt));
    EXPECT_EQ(quarn::install_download(slot, verifier).error(), "incomplete download");

    stream(installers->path("signed.exe"), "setup.exe");
    std::ofstream(shared, std::ios::app) << "more";
    EXPECT_EQ(quarn::install_download(slot, verifier).error(), "incomplete download");

    // The download folder went with the file; it is not made again.
    stream(installers->path("signed.exe"), "setup.exe");
    fs::remove_all(fs::path(shared).parent_path());
    EXPECT_EQ(quarn::install_download(slot, verifier).error(), "incomplete download");
    EXPECT_FALSE(fs::exists(fs::path(shared).parent_path()));
    EXPECT_FALSE(cmd_ran());
}

TEST_F(CatalogueInstallTest, AnInstallerThatCannotStartIsKept) {
    stream(installers->path("signed.exe"), "setup.exe");
    const std::string path = std::getenv("PATH");
    // osslsigncode stays reachable; the recorded cmd cannot start, its interpreter is missing.
    fs::create_symlink("/usr/bin/osslsigncode", cmd.folder() + "/osslsigncode");
    std::ofstream(cmd.folder() + "/cmd") << "#!/nonexistent/sh\n";
    ::setenv("PATH", cmd.folder().c_str(), 1);
    const auto answer = quarn::install_download(slot, verifier);
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(answer.error(), "No such file or directory (os error 2)");
    bool kept = false;
    for (const auto& entry : fs::recursive_directory_iterator(test_support::private_temp() + "/tolvi-quarn")) {
        kept = kept || entry.path().filename() == "setup.exe";
    }
    EXPECT_TRUE(kept);
}

// Its output goes where the program's own goes, neither kept nor limited.
TEST_F(CatalogueInstallTest, AnInstallerThatPrints20MiBRunsToItsEnd) {
    cmd.add("cmd", "head -c 20971520 /dev/zero\necho done > \"" + cmd.folder() + "/finished\"\nexit 5");
    test_support::TempFolder job("tl-job");
    job.write("setup.exe", "MZ");
    std::expected<nlohmann::json, std::string> answer;
    {
        const test_support::CapturedStreams captured(cmd.folder() + "/printed");
        answer = quarn::run_installer_job(job.path("setup.exe"));
    }
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, nlohmann::json({{"exit", 5}}));
    EXPECT_EQ(cmd.read("finished"), "done\n");
    EXPECT_EQ(fs::file_size(cmd.folder() + "/printed"), 20971520u);
    EXPECT_FALSE(fs::exists(job.path("setup.exe")));
}

// cmd's own start hands a file that is no program to the desktop's opener, which ends once it
// has handed it on; the program it handed the file to reads it later, so the file stays.
TEST_F(CatalogueInstallTest, AFileHandedToTheOpenerIsKeptForTheProgramThatReadsItLater) {
    fs::remove(cmd.folder() + "/cmd");
    cmd.add("xdg-open", "printf '%s' \"$1\" > \"" + cmd.folder() + "/opened\"");
    stream(installers->path("signed.exe"), "setup.exe");
    const auto answer = quarn::install_download(slot, verifier);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, nlohmann::json({{"exit", 0}}));
    const std::string opened = cmd.read("opened");
    EXPECT_TRUE(opened.starts_with(test_support::private_temp() + "/tolvi-quarn/job-")) << opened;
    EXPECT_EQ(test_support::file_text(opened), test_support::file_text(installers->path("signed.exe")));
}

TEST(InstallerCommand, MsiPackagesGoThroughMsiexecAndTheRestRunDirectly) {
    using Args = std::vector<std::string>;
    EXPECT_EQ(quarn::installer_command("/t/setup.MSI"),
              (Args{"/C", "start", "", "/wait", "msiexec", "/i", "/t/setup.MSI", "/qn"}));
    EXPECT_EQ(quarn::installer_command("/t/setup.exe"), (Args{"/C", "start", "", "/wait", "/t/setup.exe", "/S"}));
    EXPECT_EQ(quarn::installer_command("/t/tool.appimage"),
              (Args{"/C", "start", "", "/wait", "/t/tool.appimage", "/S"}));
}

}  // namespace
