#include "main/splash_watchdog.hpp"

#include "base/expected.hpp"
#include "base/thread_start.hpp"
#include "main/fatal_exit.hpp"
#include "main/readiness.hpp"

#include <cstdio>
#include <thread>

namespace shell {

void watch_splash(const std::atomic<bool>& ready, const WatchdogClock& clock, const WatchdogActions& actions) {
    using std::chrono::duration_cast;
    const auto start = clock.now();
    clock.sleep(kSplashFirstWait);
    while (!ready.load() && duration_cast<std::chrono::seconds>(clock.now() - start) < kSplashLimit) {
        clock.sleep(kSplashPoll);
    }
    const auto elapsed = duration_cast<std::chrono::milliseconds>(clock.now() - start).count();
    const char* reason = ready.load() ? "page ready" : "timeout";
    actions.log("splash: closed after " + std::to_string(elapsed) + " ms (" + reason + ")");
    actions.show_main();
    actions.focus_main();
    actions.close_splash();
}

void start_splash_watchdog(std::shared_ptr<framework::Window> main, framework::Host& host) {
    auto started = base::start_detached_thread([main = std::move(main), &host] {
        const WatchdogClock clock{
            .now = [] { return std::chrono::steady_clock::now(); },
            .sleep = [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); },
        };
        const WatchdogActions actions{
            .log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); },
            .show_main = [&] { base::log_dropped("splash: show main window", main->show()); },
            .focus_main = [&] { base::log_dropped("splash: focus main window", main->focus()); },
            .close_splash =
                [&] {
                    if (auto splash = host.window("splash")) {
                        base::log_dropped("splash: close", splash->close());
                    }
                },
        };
        watch_splash(page_ready_flag, clock, actions);
    });
    // Without the watchdog the main window might never show.
    if (!started) {
        fatal_exit("failed to spawn thread");
    }
}

}  // namespace shell
