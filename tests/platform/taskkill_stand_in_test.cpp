#include "platform/linux/taskkill_stand_in.hpp"

#include "platform/processes.hpp"
#include "platform/windows_stand_ins.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace {

pid_t paused_child() {
    const pid_t child = ::fork();
    if (child == 0) {
        for (;;) {
            ::pause();
        }
    }
    return child;
}

TEST(Taskkill, EndsTheNamedProcess) {
    const pid_t child = paused_child();
    const auto result = platform::taskkill_stand_in({"/PID", std::to_string(child), "/F"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "SUCCESS: The process with PID " + std::to_string(child) + " has been terminated.\n");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const auto gone = platform::taskkill_stand_in({"/PID", std::to_string(child), "/F"});
    EXPECT_EQ(gone.exit_code, 128);
}

TEST(Taskkill, SparesAProcessThatStartedAtAnotherTime) {
    const pid_t child = paused_child();
    const auto id = static_cast<std::uint32_t>(child);
    const auto start = platform::ProcessDir::open("/", id)->stat()->start_ticks;
    {
        // As if the id had been handed out again after the caller looked.
        const platform::ExpectedStart expected(id, start + 1);
        EXPECT_EQ(platform::taskkill_stand_in({"/PID", std::to_string(child), "/F"}).exit_code, 128);
    }
    EXPECT_EQ(::kill(child, 0), 0);
    EXPECT_EQ(platform::kill_process("/", id, start + 1), std::make_error_code(std::errc::no_such_process));
    EXPECT_EQ(::kill(child, 0), 0);
    {
        const platform::ExpectedStart expected(id, start);
        EXPECT_EQ(platform::taskkill_stand_in({"/PID", std::to_string(child), "/F"}).exit_code, 0);
    }
    EXPECT_FALSE(platform::expected_start(id));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST(Taskkill, RecognisesOnlyItsOwnArguments) {
    const std::vector<std::vector<std::string>> odd = {{},
                                                       {"/PID", "12"},
                                                       {"/PID", "12", "/T"},
                                                       {"/IM", "x.exe", "/F"},
                                                       {"/PID", "-1", "/F"},
                                                       {"/PID", "", "/F"},
                                                       {"/PID", "12x", "/F"},
                                                       {"/PID", "12", "/F", "/T"}};
    for (const auto& args : odd) {
        EXPECT_EQ(platform::taskkill_stand_in(args).exit_code, 1) << args.size();
    }
}

TEST(KillProcess, RefusesKernelThreadsAndTheIdZero) {
    const pid_t child = paused_child();
    // The fixture says the id is a kernel thread, which would take SIGKILL without ending.
    test_support::TempFolder tree;
    tree.write("proc/" + std::to_string(child) + "/stat",
               std::to_string(child) +
                   " (kworker/0:1) I 2 0 0 0 -1 2129984 0 0 0 0 0 0 0 0 20 0 1 0 5 0 0 "
                   "18446744073709551615 0 0 0\n");
    EXPECT_EQ(platform::kill_process(tree.root(), static_cast<std::uint32_t>(child)),
              std::make_error_code(std::errc::operation_not_permitted));
    EXPECT_EQ(platform::kill_process("/", 0), std::make_error_code(std::errc::no_such_process));
    EXPECT_EQ(::kill(child, 0), 0);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

}  // namespace
