#include "main/splash_watchdog.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A clock that moves only when the watchdog sleeps, running the script of
// events due at each moment.
struct FakeTime {
    std::chrono::steady_clock::time_point now{};
    std::chrono::milliseconds elapsed{0};
    std::chrono::milliseconds ready_at{-1};
    std::atomic<bool> ready{false};
    // The flag turns true when the clock is read at or after this moment, which
    // is after the wait's own look at the flag.
    std::chrono::milliseconds ready_on_reading_at{-1};
    std::vector<std::string> actions;

    shell::WatchdogClock clock() {
        return {
            .now =
                [this] {
                    if (ready_on_reading_at >= 0ms && elapsed >= ready_on_reading_at) {
                        ready.store(true);
                    }
                    return now + elapsed;
                },
            .sleep =
                [this](std::chrono::milliseconds wait) {
                    elapsed += wait;
                    if (ready_at >= 0ms && elapsed >= ready_at) {
                        ready.store(true);
                    }
                },
        };
    }

    shell::WatchdogActions actions_of(bool splash_exists) {
        return {
            .log = [this](const std::string& line) { actions.push_back(line); },
            .show_main = [this] { actions.push_back("show main"); },
            .focus_main = [this] { actions.push_back("focus main"); },
            .close_splash =
                [this, splash_exists] {
                    if (splash_exists) {
                        actions.push_back("close splash");
                    }
                },
        };
    }
};

TEST(SplashWatchdog, WaitsForReadinessBetweenTheBounds) {
    const struct {
        const char* name;
        std::chrono::milliseconds ready_at;
        bool splash_exists;
        std::vector<std::string> actions;
    } cases[] = {
        {"ready early still waits the first wait",
         400ms,
         true,
         {"splash: closed after 1500 ms (page ready)", "show main", "focus main", "close splash"}},
        {"ready later ends at the next poll",
         2050ms,
         true,
         {"splash: closed after 2100 ms (page ready)", "show main", "focus main", "close splash"}},
        {"never ready ends at thirty whole seconds",
         -1ms,
         true,
         {"splash: closed after 30000 ms (timeout)", "show main", "focus main", "close splash"}},
        {"a splash closed by the user is skipped",
         400ms,
         false,
         {"splash: closed after 1500 ms (page ready)", "show main", "focus main"}},
    };
    for (const auto& c : cases) {
        FakeTime time;
        time.ready_at = c.ready_at;
        shell::watch_splash(time.ready, time.clock(), time.actions_of(c.splash_exists));
        EXPECT_EQ(time.actions, c.actions) << c.name;
    }
}

TEST(SplashWatchdog, ReadinessAfterTheLastPollStillCounts) {
    FakeTime time;
    time.ready_on_reading_at = 30000ms;
    shell::watch_splash(time.ready, time.clock(), time.actions_of(true));
    EXPECT_EQ(time.actions.front(), "splash: closed after 30000 ms (page ready)");
}

}  // namespace
