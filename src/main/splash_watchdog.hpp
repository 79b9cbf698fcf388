#pragma once

#include "framework/app.hpp"
#include "framework/window.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace shell {

inline constexpr std::chrono::milliseconds kSplashFirstWait{1500};
inline constexpr std::chrono::milliseconds kSplashPoll{100};
inline constexpr std::chrono::seconds kSplashLimit{30};

struct WatchdogClock {
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::chrono::milliseconds)> sleep;
};

// What the watchdog does, in this order; each window failure is ignored.
struct WatchdogActions {
    std::function<void(const std::string& line)> log;
    std::function<void()> show_main;
    std::function<void()> focus_main;
    std::function<void()> close_splash;
};

// Waits at least the first wait and at most the limit (in whole seconds) for
// the flag, then logs "splash: closed after <ms> ms (<reason>)", shows and
// focuses the main window and closes the splash.
void watch_splash(const std::atomic<bool>& ready, const WatchdogClock& clock, const WatchdogActions& actions);

// Runs the watchdog for the real windows on a thread of its own that is never
// joined, writing its line on stderr.
void start_splash_watchdog(std::shared_ptr<framework::Window> main, framework::Host& host);

}  // namespace shell
