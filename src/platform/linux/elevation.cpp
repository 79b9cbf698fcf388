#include "platform/elevation.hpp"

#include "base/expected.hpp"
#include "base/thread_start.hpp"
#include "platform/spawn.hpp"

#include <future>
#include <memory>
#include <mutex>

namespace platform {
namespace {

// The user may take a while to answer the password prompt.
constexpr std::chrono::minutes kPromptTimeLimit{10};

[[nodiscard]] std::expected<RunResult, std::string> run_pkexec(const std::vector<std::string>& argv,
                                                               std::function<void(int, const std::string&)> on_start) {
    // One prompt at a time: an elevated run waits here until the one before it has ended.
    static std::mutex prompt_turn;
    const std::lock_guard turn(prompt_turn);
    RunOptions options;
    options.time_limit = kPromptTimeLimit;
    options.on_start = std::move(on_start);
    return run_and_wait("pkexec", argv, options);
}

}  // namespace

std::expected<void, std::string> run_elevated(const std::string& program, const std::vector<std::string>& args,
                                              bool wait) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    if (wait) {
        const auto ran = run_pkexec(argv, {});
        if (!ran) {
            return base::error_of(ran);
        }
        return {};
    }
    // Answered once the program has started after its turn; the turn is held until it ends.
    using Started = std::expected<void, std::string>;
    auto started = std::make_shared<std::promise<Started>>();
    std::future<Started> answer = started->get_future();
    auto thread = base::start_detached_thread([argv = std::move(argv), started] {
        bool told = false;
        const auto ran = run_pkexec(argv, [&](int, const std::string&) {
            started->set_value({});
            told = true;
        });
        if (!told) {
            started->set_value(ran ? Started() : Started(std::unexpected(ran.error())));
        }
    });
    if (!thread) {
        return base::error_of(std::move(thread));
    }
    return answer.get();
}

}  // namespace platform
