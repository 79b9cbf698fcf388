#include "platform/spawn.hpp"

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Its own program: once ended, run_and_wait kills every later run at once.
TEST(EndWaitedPrograms, KillsAndReapsWhatIsWaitedFor) {
    const auto marker = std::filesystem::path(testing::TempDir()) / ("spawn_end_" + std::to_string(::getpid()));
    std::filesystem::remove(marker);
    auto waiting = std::async(std::launch::async, [&marker] {
        return platform::run_and_wait("/bin/sh", {"-c", "sleep 30 & : > '" + marker.string() + "'; wait"});
    });
    while (!std::filesystem::exists(marker)) {
        ASSERT_NE(waiting.wait_for(10ms), std::future_status::ready) << "the program ended by itself";
    }
    platform::end_waited_programs(10s);
    // The child is reaped by now; its waiting thread only has to return.
    ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
    const auto result = waiting.get();
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->exit_code, 128 + SIGKILL);

    const auto late = platform::run_and_wait("/bin/sh", {"-c", "sleep 30"});
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(late->exit_code, 128 + SIGKILL);
    std::filesystem::remove(marker);
}

}  // namespace
