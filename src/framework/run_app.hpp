#pragma once

#include "framework/app.hpp"
#include "framework/call_router.hpp"
#include "framework/local_assets.hpp"

#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace framework {

struct AppSettings {
    // Presented with every call by the program's own script world.
    std::string invoke_key;
    // The page interface script, run in the page's world.
    std::string page_interface;
    // The script of the program's own world; its markers are filled in at start (the key and
    // the length bound and its refusal text, `filled_call_world` in run_app.cpp).
    std::string call_world;
    // The road every page call takes: the access check, the dispatcher and the framework's own
    // commands.
    CommandRoad road;
    AssetSource assets;
    // Runs once on the event loop's thread when the loop is ready.
    std::function<std::expected<void, std::string>(App&)> setup;
    std::vector<std::string> languages;
    // The per-user folder name of the website data.
    std::string data_folder;
    // Runs on the event loop's thread once the loop has ended, before the process ends. The
    // caller has taken the end signals (framework::take_end_signals) before anything could wait.
    std::function<void()> on_exit;
};

// Starts GTK and runs the event loop until it is asked to end, then ends the
// process with that code (0 when the last window closes, and after SIGTERM or
// SIGINT, which close every window first, or end the start-up at once with 0
// when they come before the loop runs). A failing setup
// ends it with "Failed to setup app: " and code 101. Answers only when the
// loop cannot start, with the reason.
std::string run_app(AppSettings settings);

}  // namespace framework
