#include "platform/elevation.hpp"

#include "base/expected.hpp"
#include "platform/spawn.hpp"

namespace platform {
namespace {

// The user may take a while to answer the password prompt.
constexpr std::chrono::minutes kPromptTimeLimit{10};

}  // namespace

std::expected<void, std::string> run_elevated(const std::string& program, const std::vector<std::string>& args,
                                              bool wait) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!wait) {
        return start_without_waiting("pkexec", argv);
    }
    RunOptions options;
    options.time_limit = kPromptTimeLimit;
    const auto ran = run_and_wait("pkexec", argv, options);
    if (!ran) {
        return base::error_of(ran);
    }
    return {};
}

}  // namespace platform
