#include "platform/linux/priority_stand_in.hpp"

#include "platform/processes.hpp"
#include "platform/windows_scripts.hpp"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

TEST(PriorityScript, ReadsOnlyTheTemplate) {
    // The refused scripts come close to the template: an unknown class, an empty id, and an extra
    // command after the id. Text that only resembles the template must give no request.
    const struct {
        std::string script;
        std::optional<std::uint32_t> pid;
        const char* priority_class;
    } cases[] = {
        {platform::priority_script(1234, "Idle"), 1234, "Idle"},
        {platform::priority_script(7, "AboveNormal"), 7, "AboveNormal"},
        {platform::priority_script(7, "Realtime"), std::nullopt, ""},
        {"(Get-Process -Id ).PriorityClass='Idle'; if($?){'ok'}", std::nullopt, ""},
        {"(Get-Process -Id 1; rm x).PriorityClass='Idle'; if($?){'ok'}", std::nullopt, ""},
        {"Get-Service", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto request = platform::parse_priority_script(c.script);
        // Fatal on a mismatch, so the expected pid below is read only when it has a value.
        ASSERT_EQ(request.has_value(), c.pid.has_value()) << c.script;
        if (request) {
            EXPECT_EQ(request->pid, *c.pid);
            EXPECT_EQ(request->priority_class, c.priority_class);
        }
    }
}

TEST(PriorityScript, MapsClassesToNiceValues) {
    EXPECT_EQ(platform::nice_for_class("Idle"), 19);
    EXPECT_EQ(platform::nice_for_class("BelowNormal"), 10);
    EXPECT_EQ(platform::nice_for_class("Normal"), 0);
    EXPECT_EQ(platform::nice_for_class("AboveNormal"), -5);
    EXPECT_EQ(platform::nice_for_class("High"), -10);
    // An unknown class gives no value, which keeps it apart from Normal, whose value is 0.
    EXPECT_EQ(platform::nice_for_class("Low"), std::nullopt);
}

// The nice value is the 19th figure of a thread's stat line.
int thread_nice(pid_t pid, const std::string& tid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + tid + "/stat");
    std::string line;
    std::getline(in, line);
    // The name in parentheses may itself hold blanks or parentheses, so counting starts after the
    // last one. Skipping ") " leaves the state, which is the third figure.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 19; ++i) {
        rest >> field;
    }
    return std::stoi(field);
}

// Returns an empty list when the process has no task folder.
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

TEST(PriorityScript, SetsEveryThreadOfTheProcess) {
    // Python's main thread and the two it starts make three. The sleeps end after 60 seconds, so a
    // child left behind by a failed check does not stay for good.
    const pid_t child = ::fork();
    if (child == 0) {
        ::execlp("python3", "python3", "-c",
                 "import threading,time\n"
                 "for _ in range(2): threading.Thread(target=time.sleep, args=(60,), daemon=True).start()\n"
                 "time.sleep(60)\n",
                 nullptr);
        ::_exit(127);
    }
    // Right after the fork the child has a single thread, so the test waits up to 500 times 10 ms,
    // about five seconds, for the others.
    for (int i = 0; i < 500 && threads_of(child).size() < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto tids = threads_of(child);
    ASSERT_EQ(tids.size(), 3u);
    const auto result = platform::run_priority_script({static_cast<std::uint32_t>(child), "BelowNormal"});
    EXPECT_EQ(result.out, "ok\n");
    // On Linux each thread has its own nice value, so checking the process alone would miss
    // threads left at 0.
    for (const auto& tid : tids) {
        EXPECT_EQ(thread_nice(child, tid), 10) << tid;
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    // The child has been reaped by now, so its id names no process. Before the waitpid it would
    // still have an entry in /proc.
    const auto gone = platform::run_priority_script({static_cast<std::uint32_t>(child), "Idle"});
    EXPECT_EQ(gone.out, "");
    EXPECT_NE(gone.exit_code, 0);
}

}  // namespace
