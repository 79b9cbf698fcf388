#include "quarn/job_folder.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <future>

#include "platform/private_files.hpp"
#include "platform/process_control.hpp"
#include "support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;

// A process that runs until the test ends it.
class Sleeper {
public:
    Sleeper() : pid_(::fork()) {
        if (pid_ == 0) {
            ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;
    ~Sleeper() { end(); }

    void end() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    std::uint32_t pid() const { return static_cast<std::uint32_t>(pid_); }

private:
    pid_t pid_;
};

std::string line(std::uint32_t pid, std::uint64_t ticks) {
    return std::to_string(pid) + " " + std::to_string(ticks) + "\n";
}

// A start of the subsystem keeps a folder while a process that it notes runs (the process id and
// its start time both), and nothing but job folders.
TEST(RemoveEndedJobs, RemovesTheJobFoldersWhoseProcessesHaveAllEnded) {
    test_support::TempFolder downloads;
    Sleeper installer;
    Sleeper ended;
    const auto ticks = platform::running_start_ticks(installer.pid());
    const auto ended_ticks = platform::running_start_ticks(ended.pid());
    ASSERT_TRUE(ticks && ended_ticks);
    ended.end();
    const struct {
        std::string name;
        std::string note;
        bool kept;
    } cases[] = {
        {"job-running", line(9999999, 1) + line(installer.pid(), *ticks), true},
        {"job-ended", line(ended.pid(), *ended_ticks), false},
        {"job-id-reused", line(installer.pid(), *ticks + 1), false},
        {"job-unreadable-note", "x y\n", false},
        {"job-no-note", "", false},
        {"other", "", true},
    };
    for (const auto& c : cases) {
        downloads.write(c.name + "/setup.exe", "MZ");
        if (!c.note.empty()) {
            downloads.write(c.name + "/.users", c.note);
        }
    }
    downloads.write("job-file", "a file, not a folder");
    quarn::remove_ended_jobs(downloads.root());
    for (const auto& c : cases) {
        EXPECT_EQ(fs::exists(downloads.path(c.name)), c.kept) << c.name;
    }
    EXPECT_TRUE(fs::exists(downloads.path("job-file")));
}

// A folder being made and noted is no ended job: the clearing waits until it is noted.
TEST(RemoveEndedJobs, WaitsForAFolderThatIsBeingMade) {
    test_support::TempFolder downloads;
    downloads.write("job-new/setup.exe", "MZ");
    auto adding = platform::FolderLock::take(downloads.root(), platform::FolderLock::Kind::shared);
    ASSERT_TRUE(adding);
    auto clearing = std::async(std::launch::async, [&] { quarn::remove_ended_jobs(downloads.root()); });
    EXPECT_EQ(clearing.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    EXPECT_TRUE(fs::exists(downloads.path("job-new")));
    downloads.write("job-new/.users", line(static_cast<std::uint32_t>(::getpid()),
                                           *platform::running_start_ticks(static_cast<std::uint32_t>(::getpid()))));
    adding.reset();
    clearing.get();
    EXPECT_TRUE(fs::exists(downloads.path("job-new")));
}

// The folder notes this program from the start and an installer once it runs, so no other start
// takes it away meanwhile; its own ending leaves nothing behind.
TEST(JobFolder, NotesItsUsersAndLeavesNothingOnceRemoved) {
    test_support::TempFolder downloads;
    downloads.write("setup.exe", "MZ");
    const auto moved = quarn::move_to_job_folder(downloads.path("setup.exe"));
    ASSERT_TRUE(moved) << moved.error();
    const fs::path job = fs::path(*moved).parent_path();
    Sleeper installer;
    quarn::note_installer(*moved, static_cast<int>(installer.pid()));
    std::ifstream note(job / ".users");
    const std::string text{std::istreambuf_iterator<char>(note), {}};
    const auto self = static_cast<std::uint32_t>(::getpid());
    EXPECT_EQ(text, line(self, *platform::running_start_ticks(self)) +
                        line(installer.pid(), *platform::running_start_ticks(installer.pid())));
    quarn::remove_ended_jobs(downloads.root());
    EXPECT_TRUE(fs::exists(*moved));
    quarn::remove_job(*moved);
    EXPECT_FALSE(fs::exists(job));
}

// A download whose folder (or the file alone) went before the install is an incomplete download,
// and no folder is made again for it.
TEST(JobFolder, AVanishedDownloadIsIncomplete) {
    for (const std::string gone : {"tolvi-quarn", "tolvi-quarn/setup.exe"}) {
        SCOPED_TRACE(gone);
        test_support::TempFolder temp;
        temp.write("tolvi-quarn/setup.exe", "MZ");
        temp.remove(gone);
        EXPECT_EQ(quarn::move_to_job_folder(temp.path("tolvi-quarn/setup.exe")).error(), "incomplete download");
        const auto left = fs::exists(temp.path("tolvi-quarn"))
                              ? std::distance(fs::directory_iterator(temp.path("tolvi-quarn")),
                                              fs::directory_iterator())
                              : 0;
        EXPECT_EQ(left, 0);
    }
}

}  // namespace
