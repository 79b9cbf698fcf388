#include "system_monitor/process_priority.hpp"

#include "support/path_script.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <future>
#include <thread>

namespace {

TEST(PriorityClass, MapsThePageWords) {
    const struct {
        const char* level;
        const char* expected;
    } cases[] = {
        {"low", "Idle"},  {"efficiency", "Idle"}, {"below", "BelowNormal"}, {"above", "AboveNormal"},
        {"high", "High"}, {"normal", "Normal"},   {"Low", "Normal"},        {"", "Normal"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sysmon::priority_class(c.level), c.expected) << c.level;
    }
}

TEST(SysmonPriority, RefusesLowIdsAndTheShell) {
    const test_support::PathScript powershell("powershell", "touch \"$(dirname \"$0\")/ran\"; echo ok");
    for (const std::uint32_t pid : {0u, 4u, 77u}) {
        EXPECT_EQ(sysmon::sysmon_priority(pid, "low", 77), std::unexpected(std::string("not allowed"))) << pid;
    }
    EXPECT_EQ(powershell.read("ran"), "");
}

TEST(SysmonPriority, RefusesEveryThreadOfTheShell) {
    const test_support::PathScript powershell("powershell", "touch \"$(dirname \"$0\")/ran\"; echo ok");
    std::promise<pid_t> id;
    std::promise<void> done;
    std::thread worker([&] {
        id.set_value(::gettid());
        done.get_future().wait();
    });
    const auto tid = static_cast<std::uint32_t>(id.get_future().get());
    EXPECT_EQ(sysmon::sysmon_priority(tid, "low", static_cast<std::uint32_t>(::getpid())),
              std::unexpected(std::string("not allowed")));
    EXPECT_EQ(sysmon::sysmon_priority(static_cast<std::uint32_t>(::gettid()), "low", 77),
              std::unexpected(std::string("not allowed")));
    done.set_value();
    worker.join();
    EXPECT_EQ(powershell.read("ran"), "");
}

TEST(SysmonPriority, AnswersByTheScriptOutput) {
    const struct {
        const char* prints;
        std::expected<nlohmann::json, std::string> expected;
    } cases[] = {
        {"echo ok", nullptr},
        {"printf 'done: ok\\r\\n'", nullptr},
        {"echo 'Access denied' >&2", std::unexpected(std::string(sysmon::kPriorityRefused))},
        {"exit 1", std::unexpected(std::string(sysmon::kPriorityRefused))},
    };
    for (const auto& c : cases) {
        const test_support::PathScript powershell(
            "powershell", std::string("printf '%s|' \"$@\" > \"$(dirname \"$0\")/args\"\n") + c.prints);
        EXPECT_EQ(sysmon::sysmon_priority(1234, "efficiency", 77), c.expected) << c.prints;
        EXPECT_EQ(powershell.read("args"),
                  "-NoProfile|-NonInteractive|-Command|(Get-Process -Id 1234).PriorityClass='Idle'; if($?){'ok'}|");
    }
}

}  // namespace
