#include "system_monitor/run_hidden.hpp"

#include "base/utf8.hpp"
#include "platform/spawn.hpp"

#include <chrono>

namespace sysmon {

std::string run_hidden(std::string_view program, const std::vector<std::string>& args) {
    platform::RunOptions options;
    options.time_limit = std::chrono::seconds(20);
    const auto result = platform::run_and_wait(program, args, options);
    if (!result) {
        return {};
    }
    return base::lossy_utf8(result->out);
}

}  // namespace sysmon
