#pragma once

#include "platform/spawn.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct StartPlan {
    std::string program;
    std::vector<std::string> args;
};

// How a typed text is started: an executable file runs by itself, another existing path or
// an address with a scheme opens with xdg-open, and anything else runs as a shell command.
StartPlan start_plan(std::string_view text);

// cmd /c start "" <text>: starts the plan without waiting for it; with /wait, runs it with the
// caller's options and waits for it.
RunResult cmd_stand_in(const std::vector<std::string>& args, const RunOptions& options = {});

}  // namespace platform
