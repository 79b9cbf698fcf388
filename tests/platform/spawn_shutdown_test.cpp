/*
 * Starts two shells on threads of their own, one as a helper and one as the user's program, then
 * calls end_waited_programs and checks how each ended. Both must be running before that call,
 * which the files they create prove. Ending is lasting for the process, so the late run comes
 * last.
 */
#include "platform/spawn.hpp"

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Its own program: once ended, run_and_wait kills every later run at once.
// A helper is ended; a program of the user's (an installer) runs on to its end.
TEST(EndWaitedPrograms, KillsAndReapsWhatIsWaitedForAndLeavesTheUsersPrograms) {
    const auto marker = std::filesystem::path(testing::TempDir()) / ("spawn_end_" + std::to_string(::getpid()));
    const auto installer = std::filesystem::path(testing::TempDir()) / ("spawn_user_" + std::to_string(::getpid()));
    std::filesystem::remove(marker);
    std::filesystem::remove(installer);
    auto waiting = std::async(std::launch::async, [&marker] {
        // The marker is written after the background sleep starts, so once it exists there is a
        // shell and a child to end.
        return platform::run_and_wait("/bin/sh", {"-c", "sleep 30 & : > '" + marker.string() + "'; wait"});
    });
    auto users = std::async(std::launch::async, [&installer] {
        platform::RunOptions options;
        options.users_program = true;
        return platform::run_and_wait(
            "/bin/sh",
            {"-c", "echo start > '" + installer.string() + "'; sleep 1; echo finished >> '" + installer.string() + "'"},
            options);
    });
    while (!std::filesystem::exists(marker) || !std::filesystem::exists(installer)) {
        // The 10 ms wait also paces the loop, and it fails the test if the helper ends before it
        // is told to.
        ASSERT_NE(waiting.wait_for(10ms), std::future_status::ready) << "the program ended by itself";
    }
    platform::end_waited_programs(10s);
    ASSERT_EQ(users.wait_for(10s), std::future_status::ready);
    const auto finished = users.get();
    ASSERT_TRUE(finished.has_value()) << finished.error();
    EXPECT_EQ(finished->exit_code, 0);
    std::ifstream written(installer);
    // The second line is written a second after the first, so it shows that the user's program was
    // not cut off.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "start\nfinished\n");
    // The child is reaped by now; its waiting thread only has to return.
    ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
    const auto result = waiting.get();
    ASSERT_TRUE(result.has_value()) << result.error();
    // Death by a signal is reported as 128 plus its number: 128 + 9 = 137 for SIGKILL.
    EXPECT_EQ(result->exit_code, 128 + SIGKILL);

    const auto late = platform::run_and_wait("/bin/sh", {"-c", "sleep 30"});
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(late->exit_code, 128 + SIGKILL);
    std::filesystem::remove(marker);
    std::filesystem::remove(installer);
}

}  // namespace
