/*
 * Checks how page words map to priority classes, which ids sysmon_priority refuses, and what it
 * does to a real process. The refusal tests pass a shell id as the last argument; the final one
 * forks a child and reads its nice value back from the kernel.
 */
#include "system_monitor/process_priority.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <future>
#include <thread>

namespace {

TEST(PriorityClass, MapsThePageWords) {
    using enum platform::PriorityClass;
    // Words match exactly, so Low with a capital falls back to normal like an empty one.
    const struct {
        const char* level;
        platform::PriorityClass expected;
    } cases[] = {
        {"low", idle},  {"efficiency", idle}, {"below", below_normal}, {"above", above_normal},
        {"high", high}, {"normal", normal},   {"Low", normal},         {"", normal},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sysmon::priority_class(c.level), c.expected) << c.level;
    }
}

TEST(SysmonPriority, RefusesLowIdsAndTheShell) {
    for (const std::uint32_t pid : {0u, 4u, 77u}) {
        EXPECT_EQ(sysmon::sysmon_priority(pid, "low", 77), std::unexpected(std::string("not allowed"))) << pid;
    }
}

// Linux sets the nice value per thread and takes a thread id where a process id is expected, so
// comparing with the shell's pid alone would let its other threads through.
TEST(SysmonPriority, RefusesEveryThreadOfTheShell) {
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    std::promise<pid_t> id;
    std::promise<void> done;
    std::thread worker([&] {
        id.set_value(::gettid());
        // Keeps the thread alive, and its id valid, until the refusals are checked. The promise
        // has to be set before join, or both sides wait for ever.
        done.get_future().wait();
    });
    const auto tid = static_cast<std::uint32_t>(id.get_future().get());
    EXPECT_EQ(sysmon::sysmon_priority(tid, "low", static_cast<std::uint32_t>(::getpid())),
              std::unexpected(std::string("not allowed")));
    // The shell id given is 77, yet the caller's own thread is still refused.
    EXPECT_EQ(sysmon::sysmon_priority(static_cast<std::uint32_t>(::gettid()), "low", 77),
              std::unexpected(std::string("not allowed")));
    done.set_value();
    worker.join();
    EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), nice);
}

TEST(SysmonPriority, SetsTheClassOrAnswersTheRefusal) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    const auto id = static_cast<std::uint32_t>(child);
    // Success answers JSON null. The efficiency word maps to the idle class, which shows as nice
    // 19, the lowest priority.
    EXPECT_EQ(sysmon::sysmon_priority(id, "efficiency", 77), nlohmann::json(nullptr));
    EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(child)), 19);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The child has been reaped by now, so the id names no process and the change fails.
    EXPECT_EQ(sysmon::sysmon_priority(id, "below", 77), std::unexpected(std::string(sysmon::kPriorityRefused)));
}

}  // namespace
