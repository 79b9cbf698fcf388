/*
 * Checks how a session is started: the rules for size, argument and folder by themselves, then
 * real spawns, and last the numbering and the registration of the table. The Spawn fixture
 * supplies a script named powershell.exe that prints its arguments, folder, variables and terminal
 * size, so the choices made by spawn_session can be read from the recorded output. Variables such
 * as HOME and SHELL are changed through scoped objects, because they belong to the whole test
 * process. Sessions that did start are waited for and then killed, which empties the table again.
 */
#include "terminal/spawn_session.hpp"

#include "base/nul_text.hpp"
#include "support/path_script.hpp"
#include "support/recording_host.hpp"
#include "terminal/panel_gate.hpp"
#include "terminal/session_commands.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>

namespace {

using test_support::RecordingHost;

constexpr std::string_view kTerminalApp = "https://panel.tolvi.test/app/terminal";
constexpr std::string_view kMonitorApp = "https://panel.tolvi.test/app/system-monitor?standalone=1";

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied before the change, since the pointer from getenv may no longer
        // be valid after setenv or unsetenv.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    // A copy would restore the variable a second time, perhaps after another object had set it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    // No value means the variable was unset before, which differs from being set to an empty text:
    // the destructor then removes it.
    std::optional<std::string> old_;
};

TEST(TerminalSize, RaisesToTenByTwoAndDefaultsToHundredByThirty) {
    struct Case {
        std::optional<std::uint16_t> cols, rows;
        std::uint16_t want_cols, want_rows;
    };
    // Each row gives columns and rows, then the wanted columns and rows. The defaults apply only
    // to a missing value and the minimum to a given one, so 0 columns become 10 and not 100, while
    // 200 without rows becomes 200 by 30.
    const Case cases[] = {
        {3, 1, 10, 2},
        {std::nullopt, std::nullopt, 100, 30},
        {0, 40, 10, 40},
        {200, std::nullopt, 200, 30},
        {65535, 65535, 65535, 65535},
    };
    for (const Case& c : cases) {
        const platform::PtySize size = terminal::terminal_size(c.cols, c.rows);
        EXPECT_EQ(size.cols, c.want_cols);
        EXPECT_EQ(size.rows, c.want_rows);
    }
}

TEST(ShellArgument, FollowsTheEndingOfTheWholeTextInAnyCase) {
    // Only the ending counts, not the file name as a whole, so notcmd.exe is treated like cmd.exe,
    // and pwsh.exe.old, which merely contains a known name, gets no argument.
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"powershell.exe", "-NoLogo"},
        {"C:\\Program Files\\PowerShell\\7\\PWSH.EXE", "-NoLogo"},
        {"/usr/bin/pwsh", "-NoLogo"},
        {"pwsh", "-NoLogo"},
        {"Cmd.Exe", "/k"},
        {"notcmd.exe", "/k"},
        {"wsl.exe", std::nullopt},
        {"bash.exe", std::nullopt},
        {"/bin/bash", std::nullopt},
        {"pwsh.exe.old", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [program, argument] : cases) {
        EXPECT_EQ(terminal::shell_argument(program), argument) << program;
    }
}

TEST(WorkingFolder, AFolderIsKeptAndAnythingElseFallsBackToHome) {
    const test_support::PathScript files("file", "true");
    const ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(terminal::working_folder(files.folder()), files.folder());
    // The path exists but is a file, so existing is not enough to be kept.
    EXPECT_EQ(terminal::working_folder(files.folder() + "/file"), "/home/someone");
    EXPECT_EQ(terminal::working_folder(std::string("/nonexistent")), "/home/someone");
    // The length 3 carries the zero byte into the string; without it the literal would end there
    // and add nothing. What stands before the zero byte is a real folder, yet the whole text is
    // not accepted as one.
    EXPECT_EQ(terminal::working_folder(files.folder() + std::string("\0/x", 3)), "/home/someone");
    EXPECT_EQ(terminal::working_folder(std::nullopt), "/home/someone");
    // Lies inside the scope of home: it remembers /home/someone, is destroyed first and puts that
    // back, and then home restores the value from before the test.
    const ScopedEnv no_home("HOME", std::nullopt);
    EXPECT_EQ(terminal::working_folder(std::string("/nonexistent")), std::nullopt);
}

// A shell that tells how it was started, then ends.
constexpr const char* kReportingShell =
    "echo \"args:$*\"; echo \"cwd:$(pwd)\"; echo \"env:$TERM/$COLORTERM/$TERM_PROGRAM\"; echo \"size:$(stty size)\"";

class Spawn : public testing::Test {
protected:
    // Spawns and answers the session's whole output once it ended.
    std::string run(const std::optional<std::string>& shell, const std::optional<std::string>& cwd = std::nullopt,
                    std::optional<std::uint16_t> cols = std::nullopt,
                    std::optional<std::uint16_t> rows = std::nullopt) {
        const auto spawned = terminal::spawn_session(*recorded_.app, table_, shell, cwd, cols, rows, kTerminalApp);
        EXPECT_TRUE(spawned.has_value()) << spawned.error();
        if (!spawned) {
            return {};
        }
        const auto id = spawned->at("id").get<std::uint32_t>();
        // The script ends by itself, so waiting for the exit yields its complete output before the
        // kill removes the entry.
        const std::string output = RecordingHost::output(recorded_.host->wait_exit(id));
        EXPECT_EQ(terminal::pty_kill(table_, id, kTerminalApp), nullptr);
        return output;
    }

    test_support::RecordedApp recorded_ = test_support::recorded_app();
    terminal::SessionTable table_;
    test_support::PathScript path_{"powershell.exe", kReportingShell};
};

TEST_F(Spawn, AStandInPowerShellOnPathGetsItsArgumentTheTerminalVariablesAndTheFolder) {
    // 3 by 1 is below the minimum and becomes 10 columns by 2 rows, which stty prints as "2 10".
    const std::string output = run("powershell.exe", path_.folder(), 3, 1);
    EXPECT_NE(output.find("args:-NoLogo"), std::string::npos) << output;
    EXPECT_NE(output.find("cwd:" + path_.folder()), std::string::npos) << output;
    EXPECT_NE(output.find("env:xterm-256color/truecolor/TolviTerminal"), std::string::npos) << output;
    EXPECT_NE(output.find("size:2 10"), std::string::npos) << output;
}

TEST_F(Spawn, AFolderThatIsNotOneFallsBackToHomeAndWithoutHomeToOurOwn) {
    const ScopedEnv home("HOME", "/");
    // The carriage return ends the line the script printed, so only the root folder itself
    // matches, not a longer path that begins with a slash.
    EXPECT_NE(run("powershell.exe", path_.folder() + "/powershell.exe").find("cwd:/\r"), std::string::npos);
    const ScopedEnv no_home("HOME", std::nullopt);
    const std::string own = std::filesystem::current_path().string();
    EXPECT_NE(run("powershell.exe", "/nonexistent").find("cwd:" + own + "\r"), std::string::npos);
}

TEST_F(Spawn, WithoutAShellTheUsersShellRunsAndIsNamedInTheAnswer) {
    const std::string shell = path_.folder() + "/powershell.exe";
    const ScopedEnv user_shell("SHELL", shell);
    for (const std::optional<std::string>& given : {std::optional<std::string>(), std::optional<std::string>("")}) {
        const auto spawned = terminal::spawn_session(*recorded_.app, table_, given, std::nullopt, std::nullopt,
                                                     std::nullopt, kTerminalApp);
        ASSERT_TRUE(spawned.has_value()) << spawned.error();
        EXPECT_EQ(spawned->at("shell"), shell);
        const auto id = spawned->at("id").get<std::uint32_t>();
        EXPECT_NE(RecordingHost::output(recorded_.host->wait_exit(id)).find("args:-NoLogo"), std::string::npos);
        EXPECT_EQ(terminal::pty_kill(table_, id, kTerminalApp), nullptr);
    }
}

TEST_F(Spawn, IdsCountSuccessfulSpawnsOnly) {
    const auto spawn = [&](const std::string& shell) {
        return terminal::spawn_session(*recorded_.app, table_, shell, std::nullopt, std::nullopt, std::nullopt,
                                       kTerminalApp);
    };
    const auto first = spawn("powershell.exe");
    ASSERT_TRUE(first.has_value());
    // The answer repeats the shell as it was given, not the path where it was found.
    EXPECT_EQ(*first, (nlohmann::json{{"id", 1}, {"shell", "powershell.exe"}}));
    // A path that does not exist yields the system's error text, whereas a bare name that the
    // search does not find yields a text of its own.
    EXPECT_EQ(spawn("/nonexistent"), std::unexpected(std::string("No such file or directory (os error 2)")));
    EXPECT_EQ(spawn("no-such-shell"), std::unexpected(std::string("program not found")));
    // 18 is the full length: 7 for /bin/sh, 1 for the zero byte and 10 for the rest. Without it
    // the string would end after /bin/sh and a real shell would start.
    EXPECT_EQ(spawn(std::string("/bin/sh\0 -c reboot", 18)), std::unexpected(std::string(base::kNulInTextRefusal)));
    // A zero byte in the folder refuses the spawn here, although working_folder() by itself
    // answers such a text with the home folder.
    EXPECT_EQ(terminal::spawn_session(*recorded_.app, table_, "powershell.exe", std::string("/tmp\0/x", 7),
                                      std::nullopt, std::nullopt, kTerminalApp),
              std::unexpected(std::string(base::kNulInTextRefusal)));
    const auto second = spawn("powershell.exe");
    ASSERT_TRUE(second.has_value());
    // The four refused spawns in between used up no number, so the second session gets 2.
    EXPECT_EQ(second->at("id"), 2);
    for (std::uint32_t id : {1U, 2U}) {
        recorded_.host->wait_exit(id);
        EXPECT_EQ(terminal::pty_kill(table_, id, kTerminalApp), nullptr);
    }
}

TEST_F(Spawn, RefusedOutsideTheTerminalAppAndOnABrokenLock) {
    EXPECT_EQ(terminal::spawn_session(*recorded_.app, table_, "powershell.exe", std::nullopt, std::nullopt,
                                      std::nullopt, kMonitorApp),
              std::unexpected(std::string(terminal::kPanelApp.refusal)));
    // Comes after the gate check, which needs a working table to show that the refusal is the
    // gate's own.
    table_.guarded.poison_for_test();
    EXPECT_EQ(terminal::spawn_session(*recorded_.app, table_, "powershell.exe", std::nullopt, std::nullopt,
                                      std::nullopt, kTerminalApp),
              std::unexpected(std::string("busy")));
    // Neither took an id nor left a session behind to send events.
    EXPECT_TRUE(recorded_.host->of(1).empty());
}

TEST(SessionIds, SkipIdsStillInUseWhenTheCounterWraps) {
    terminal::Sessions sessions;
    // The counter is raised before it is used: from 0xFFFFFFFE the first id is 0xFFFFFFFF, and the
    // next one wraps round to 0.
    sessions.next_id = 0xFFFFFFFE;
    const auto add = [&] { return terminal::insert_session(sessions, {{}, {}, {}}); };
    EXPECT_EQ(add(), 0xFFFFFFFFU);
    EXPECT_EQ(add(), 0U);
    // Occupies id 2 in advance. The next insert gives 1, and the one after it must step over 2 to
    // 3, since a session still in the table keeps its id.
    sessions.sessions.emplace(2, terminal::PtySession({}, {}, {}));
    EXPECT_EQ(add(), 1U);
    EXPECT_EQ(add(), 3U);
}

TEST(SessionTable, IsRegisteredForTheTerminalAppOnly) {
    framework::App terminal_app;
    terminal::register_session_table(terminal_app, kTerminalApp);
    EXPECT_NE(terminal_app.states().get<terminal::SessionTable>(), nullptr);
    // For this address nothing is registered, so looking up the state yields null.
    framework::App monitor_app;
    terminal::register_session_table(monitor_app, kMonitorApp);
    EXPECT_EQ(monitor_app.states().get<terminal::SessionTable>(), nullptr);
}

}  // namespace
