/*
 * Checks ending a process, changing its priority and opening a file, mostly against real child
 * processes. Each child is forked by the test and reaped with waitpid, which also shows how it
 * died and frees its id. A fixture tree stands in for /proc where a child has to pass for a kernel
 * thread. The file opener is replaced by a script on PATH that records its argument.
 */
#include "platform/process_control.hpp"

#include "platform/processes.hpp"
#include "support/path_script.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The child loops in pause and never returns into the test framework, so only a signal ends it.
// The caller has to kill it and reap it.
pid_t paused_child() {
    const pid_t child = ::fork();
    if (child == 0) {
        for (;;) {
            ::pause();
        }
    }
    return child;
}

TEST(EndProcess, EndsTheNamedProcessOnce) {
    const pid_t child = paused_child();
    EXPECT_EQ(platform::end_process(static_cast<std::uint32_t>(child)), std::error_code());
    int status = 0;
    // Reaping must come before the second call: until then the dead child still holds its id and
    // could be found.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(platform::end_process(static_cast<std::uint32_t>(child)),
              std::make_error_code(std::errc::no_such_process));
}

TEST(EndProcess, SparesAProcessThatStartedAtAnotherTime) {
    const pid_t child = paused_child();
    const auto id = static_cast<std::uint32_t>(child);
    // The start time together with the id names one process, even if the id is used again later.
    const auto start = platform::ProcessDir::open("/", id)->stat()->start_ticks;
    // As if the id had been handed out again after the caller looked.
    EXPECT_EQ(platform::end_process(id, start + 1), std::make_error_code(std::errc::no_such_process));
    // Signal 0 delivers nothing and only asks whether the id can be signalled.
    EXPECT_EQ(::kill(child, 0), 0);
    // With the right start time the same call goes through, so the refusal above came from the
    // time alone.
    EXPECT_EQ(platform::end_process(id, start), std::error_code());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST(EndProcess, RefusesKernelThreadsAndTheIdZero) {
    const pid_t child = paused_child();
    // The fixture says the id is a kernel thread, which would take SIGKILL without ending.
    test_support::TempFolder tree;
    // The flags figure 2129984 contains the kernel-thread bit 2097152, and the parent is 2, as for
    // real kernel threads.
    tree.write("proc/" + std::to_string(child) + "/stat",
               std::to_string(child) +
                   " (kworker/0:1) I 2 0 0 0 -1 2129984 0 0 0 0 0 0 0 0 20 0 1 0 5 0 0 "
                   "18446744073709551615 0 0 0\n");
    // Only the lookup goes to the fixture. The id belongs to a live child, so a kill sent by
    // mistake would reach it.
    EXPECT_EQ(platform::end_process(static_cast<std::uint32_t>(child), std::nullopt, tree.root()),
              std::make_error_code(std::errc::operation_not_permitted));
    // Passed on to kill, an id of 0 would mean the caller's whole process group, the test
    // included.
    EXPECT_EQ(platform::end_process(0), std::make_error_code(std::errc::no_such_process));
    EXPECT_EQ(::kill(child, 0), 0);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST(SetPriority, MapsClassesToNiceValues) {
    using enum platform::PriorityClass;
    // The higher the class, the lower the nice value, from 19 for idle down to -10 for high.
    EXPECT_EQ(platform::nice_for_class(idle), 19);
    EXPECT_EQ(platform::nice_for_class(below_normal), 10);
    EXPECT_EQ(platform::nice_for_class(normal), 0);
    EXPECT_EQ(platform::nice_for_class(above_normal), -5);
    EXPECT_EQ(platform::nice_for_class(high), -10);
}

// The nice value is the 19th figure of a thread's stat line.
int thread_nice(pid_t pid, const std::string& tid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + tid + "/stat");
    std::string line;
    std::getline(in, line);
    // Searching from the end skips a name that contains a parenthesis, and the two characters
    // dropped are ") ".
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    // The first figure read is number 3, so after 17 reads the field holds number 19.
    for (int i = 3; i <= 19; ++i) {
        rest >> field;
    }
    return std::stoi(field);
}

// The folder names under task are the thread ids. The dot entries are skipped.
std::vector<std::string> threads_of(pid_t pid) {
    std::vector<std::string> tids;
    if (DIR* dir = ::opendir(("/proc/" + std::to_string(pid) + "/task").c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.') {
                tids.emplace_back(entry->d_name);
            }
        }
        ::closedir(dir);
    }
    return tids;
}

TEST(SetPriority, SetsEveryThreadOfTheProcess) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::execlp("python3", "python3", "-c",
                 "import threading,time\n"
                 "for _ in range(2): threading.Thread(target=time.sleep, args=(60,), daemon=True).start()\n"
                 "time.sleep(60)\n",
                 nullptr);
        ::_exit(127);
    }
    // Waits up to about five seconds for Python to start its threads. Listing them too early would
    // leave some out of the check below.
    for (int i = 0; i < 500 && threads_of(child).size() < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto tids = threads_of(child);
    ASSERT_EQ(tids.size(), 3u);
    EXPECT_EQ(platform::set_priority(static_cast<std::uint32_t>(child), platform::PriorityClass::below_normal),
              std::error_code());
    // Every thread listed before the change must have moved, not just the main one.
    for (const auto& tid : tids) {
        EXPECT_EQ(thread_nice(child, tid), 10) << tid;
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    // The child has been killed and reaped, so there is no thread left to change.
    EXPECT_EQ(platform::set_priority(static_cast<std::uint32_t>(child), platform::PriorityClass::idle),
              std::make_error_code(std::errc::no_such_process));
}

TEST(OpenFile, HandsTheAbsolutePathToTheDesktopsOpener) {
    // The script writes to a temporary name and then renames it, so a reader finds either no file
    // or the complete argument.
    const test_support::PathScript opener("xdg-open",
                                          "printf '%s' \"$1\" > \"$(dirname \"$0\")/args.tmp\"; "
                                          "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args\"");
    // Polls because the opener may still be running when open_file returns. The log is removed
    // after reading, or the second call would pick up the first answer. After about five seconds
    // without a log it returns an empty string.
    const auto read_args = [&] {
        for (int i = 0; i < 500 && opener.read("args").empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const std::string args = opener.read("args");
        ::unlink((opener.folder() + "/args").c_str());
        return args;
    };
    ASSERT_TRUE(platform::open_file("/srv/a b.txt"));
    EXPECT_EQ(read_args(), "/srv/a b.txt");
    ASSERT_TRUE(platform::open_file("-n.txt"));
    // The relative name gets the current folder in front, so its leading dash cannot be read as an
    // option.
    EXPECT_EQ(read_args(), std::filesystem::current_path().string() + "/-n.txt");
}

}  // namespace
