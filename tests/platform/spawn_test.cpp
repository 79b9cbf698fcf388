#include "platform/spawn.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "support/env_guard.hpp"
#include "support/path_script.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace std::chrono_literals;

struct ShellCase {
    std::string script;
    platform::RunOptions options;
    int exit_code;
    std::string out, err;
};

TEST(Spawn, ShellScriptsGiveCodeAndOutput) {
    const std::string big(1 << 20, 'x');
    const ShellCase cases[] = {
        {"echo out; echo err >&2; exit 3", {}, 3, "out\n", "err\n"},
        {"printf 'a\\0b\\377'", {}, 0, std::string("a\0b\377", 4), ""},
        {"cat; echo end", {}, 0, "end\n", ""},
        {"cat", {30s, "hello", {}}, 0, "hello", ""},
        {"cat", {30s, big, {}}, 0, big, ""},
        {"cat >/dev/null; exit 0", {30s, "", {}}, 0, "", ""},
        {"exec 0<&-; exit 4", {30s, big, {}}, 4, "", ""},
        {"printf %s \"$TL_SPAWN_TEST\"", {30s, std::nullopt, {{"TL_SPAWN_TEST", "v=1"}}}, 0, "v=1", ""},
        {"kill -TERM $$", {}, 128 + SIGTERM, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const auto result = platform::run_and_wait("/bin/sh", {"-c", c.script}, c.options);
        ASSERT_TRUE(result.has_value()) << result.error();
        EXPECT_EQ(result->exit_code, c.exit_code);
        EXPECT_EQ(result->out, c.out);
        EXPECT_EQ(result->err, c.err);
        EXPECT_FALSE(result->timed_out);
    }
}

TEST(Spawn, NamesFoundNowhereOrNotStartable) {
    EXPECT_EQ(platform::run_and_wait("tl-no-such-program", {}).error(), "program not found");
    EXPECT_EQ(platform::spawn_detached("tl-no-such-program", {}).error(), "program not found");
    EXPECT_EQ(platform::run_and_wait("/nonexistent/tl", {}).error(), "No such file or directory (os error 2)");
    EXPECT_EQ(platform::run_and_wait("/bin/sh", {std::string("-c\0x", 4)}).error(), "Invalid argument (os error 22)");
}

TEST(Spawn, AWindowsNameRunsItsStandIn) {
    EXPECT_EQ(platform::run_and_wait("reg", {"query", "HKCU\\Software\\x", "/v", "Installer Language"}).value().err,
              "ERROR: The system was unable to find the specified registry key or value.\r\n");
    EXPECT_EQ(platform::run_and_wait("reg", {"add"}).value().err, "ERROR: Invalid syntax.\r\n");
    // Real programs only: a detached start never plays a Windows program.
    EXPECT_EQ(platform::spawn_detached("reg", {}).error(), "program not found");

    // The unit tests' seam puts a recorded script on PATH before the stand-in.
    const test_support::PathScript reg("reg", "echo \"from path $1\"");
    EXPECT_EQ(platform::run_and_wait("reg", {"/X"}).value().out, "from path /X\n");
}

TEST(Spawn, TimeLimitKillsTheWholeGroup) {
    const std::string scripts[] = {
        "sleep 30",
        "sleep 30 & sleep 30",
        "exec >&- 2>&-; sleep 30",
        "echo partial; sleep 30",
    };
    for (const auto& script : scripts) {
        SCOPED_TRACE(script);
        const auto result = platform::run_and_wait("/bin/sh", {"-c", script}, {200ms, std::nullopt, {}});
        ASSERT_TRUE(result.has_value()) << result.error();
        EXPECT_TRUE(result->timed_out);
        EXPECT_EQ(result->exit_code, 128 + SIGKILL);
    }
    const auto partial = platform::run_and_wait("/bin/sh", {"-c", "echo partial; sleep 30"}, {200ms, std::nullopt, {}});
    EXPECT_EQ(partial.value().out, "partial\n");
}

TEST(Spawn, OutputPastTheLimitStopsTheProgramAndFailsTheRun) {
    platform::RunOptions options;
    options.output_limit = 1 << 20;
    // Either stream counts; the program would print for half a minute.
    for (const std::string script : {"while :; do echo xxxxxxxxxxxxxxxx; done", "exec yes >&2", "yes & sleep 30"}) {
        SCOPED_TRACE(script);
        const auto result = platform::run_and_wait("/bin/sh", {"-c", script}, options);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), platform::kOutputTooLargeText);
    }
    options.output_limit = 16;
    EXPECT_EQ(platform::run_and_wait("/bin/sh", {"-c", "printf 0123456789abcdef"}, options).value().out,
              "0123456789abcdef");
}

TEST(Spawn, InheritedDescriptorsAreClosed) {
    // A descriptor without close-on-exec, as a library might leave one.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    const auto result = platform::run_and_wait("/bin/ls", {"/proc/self/fd"});
    ::close(leaked);
    // ls itself holds the listed folder open as descriptor 3.
    EXPECT_EQ(result.value().out, "0\n1\n2\n3\n");
}

TEST(Spawn, DetachedChildGetsItsOwnSessionAndIsReaped) {
    const auto pid = platform::spawn_detached("sleep", {"30"});
    ASSERT_TRUE(pid.has_value()) << pid.error();
    EXPECT_EQ(::getsid(*pid), *pid);
    ASSERT_EQ(::kill(*pid, SIGKILL), 0);
    // Once the helper thread has reaped it, the pid no longer names a process.
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (::kill(*pid, 0) == 0 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_NE(::kill(*pid, 0), 0);
}

// A program started for the user outlives this one, so it must not lean on what this program set
// up for itself since it started (a private session bus, the web view's settings); a helper
// gets this program's environment as it is. The printout: the variable set later, then whether
// the program leads a session of its own.
TEST(Spawn, TheUsersProgramsGetTheStartEnvironmentInASessionOfTheirOwn) {
    platform::keep_start_environment();
    const test_support::EnvGuard later("TL_SET_LATER", "ours");
    test_support::TempFolder tree;
    const std::string script =
        "printf '%s ' \"$TL_SET_LATER\"; "
        "[ \"$(cut -d' ' -f6 /proc/$$/stat)\" = $$ ] && echo leader || echo member";
    const auto waited = [&](bool users_program) {
        platform::RunOptions options;
        options.users_program = users_program;
        const auto ran = platform::run_and_wait("/bin/sh", {"-c", script}, options);
        return ran ? ran->out : ran.error();
    };
    const auto detached = [&] {
        const auto started = platform::spawn_detached("/bin/sh", {"-c", "{ " + script + "; } > " + tree.path("out")});
        // The printout is written in two steps; it is whole once its line ends.
        for (int i = 0; i < 500 && !tree.read("out").ends_with('\n'); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        return started ? tree.read("out") : started.error();
    };
    EXPECT_EQ(waited(false), "ours member\n");
    EXPECT_EQ(waited(true), " leader\n");
    EXPECT_EQ(detached(), " leader\n");
}

// What a run started is told once it runs: the program itself, or what cmd's start runs for it.
TEST(Spawn, ARunTellsWhatItStarted) {
    test_support::TempFolder tree;
    tree.write("setup.exe", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(tree.path("setup.exe"), std::filesystem::perms::owner_all);
    const struct {
        std::string program;
        std::vector<std::string> args;
        std::string started;
    } cases[] = {
        {"/bin/true", {}, "/bin/true"},
        {"cmd", {"/C", "start", "", "/wait", tree.path("setup.exe"), "/S"}, tree.path("setup.exe")},
        {"cmd", {"/C", "start", "", "/wait", "msiexec", "/i", tree.path("x.msi"), "/qn"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        platform::RunOptions options;
        std::vector<std::string> started;
        options.on_start = [&](int pid, const std::string& path) {
            EXPECT_GT(pid, 0);
            started.push_back(path);
        };
        ASSERT_TRUE(platform::run_and_wait(c.program, c.args, options));
        EXPECT_EQ(started, c.started.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.started});
    }
}

}  // namespace
