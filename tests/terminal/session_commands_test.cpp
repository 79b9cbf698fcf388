/*
 * Drives real shells through write, resize and kill, and checks the answers, the recorded events
 * and the processes left in /proc. Input goes in through pty_write and comes back as output
 * events, so a test waits for a marker text before it relies on what it typed. A session keeps its
 * table entry until pty_kill removes it, even when its shell has already ended. The Session
 * fixture gives a test one /bin/sh of its own, while the other tests build their tables
 * themselves.
 */
#include "terminal/session_commands.hpp"

#include "support/reaped.hpp"
#include "support/recording_host.hpp"
#include "terminal/panel_gate.hpp"
#include "terminal/spawn_session.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using test_support::Event;

constexpr std::string_view kTerminalApp = "https://panel.tolvi.test/app/terminal";
constexpr std::string_view kMonitorApp = "https://panel.tolvi.test/app/system-monitor?standalone=1";

// Write, resize and kill answer JSON null on success; a constant of the JSON type can be compared
// directly with their std::expected results.
const nlohmann::json kNull = nullptr;

// Counts instead of searching, so that a second exit for the same session is noticed as well.
std::size_t exits(const std::vector<Event>& events) {
    return static_cast<std::size_t>(
        std::ranges::count_if(events, [](const Event& event) { return event.name == "pty-exit"; }));
}

class Session : public testing::Test {
protected:
    void SetUp() override {
        const auto spawned = terminal::spawn_session(*recorded_.app, table_, std::string("/bin/sh"), std::nullopt,
                                                     std::nullopt, std::nullopt, kTerminalApp);
        // When this fails, gtest skips the test body, so no test runs with an id that was never
        // given out.
        ASSERT_TRUE(spawned.has_value()) << spawned.error();
        id_ = spawned->at("id").get<std::uint32_t>();
    }
    void TearDown() override {
        (void)terminal::pty_kill(table_, id_, kTerminalApp);
        // The exit is awaited before the fixture's host and table are destroyed. A test that has
        // already killed its session comes through here too, since a repeated kill answers null.
        recorded_.host->wait_exit(id_);
    }

    std::expected<nlohmann::json, std::string> write(std::string_view data) {
        return terminal::pty_write(table_, id_, data, terminal::kWriteBound, kTerminalApp);
    }
    std::string output_with(const std::string& part) { return recorded_.host->wait_output(id_, part); }
    pid_t shell_pid() {
        // The entry is read under the table's lock and only the pid is handed out. at() throws
        // once the session has been killed, so the pid must be fetched before the kill.
        auto locked = table_.guarded.lock();
        return (*locked)->sessions.at(id_).child.pid();
    }

    // Declared before the table, so it is destroyed after it: members go in reverse order.
    test_support::RecordedApp recorded_ = test_support::recorded_app();
    terminal::SessionTable table_;
    std::uint32_t id_ = 0;
};

TEST_F(Session, TypedInputRunsAndItsOutputComesBack) {
    // The terminal echoes the typed line, which contains sum-$((40+2)). Only the shell's own
    // output can contain sum-42, so finding it proves that the line was run. The other markers
    // with arithmetic in them work the same way.
    EXPECT_EQ(write("echo sum-$((40+2))\n"), kNull);
    EXPECT_NE(output_with("sum-42").find("sum-42"), std::string::npos);
    EXPECT_EQ(write(""), kNull);
}

TEST_F(Session, ResizeRaisesToTenByTwoAndTheProgramSeesIt) {
    // Zero by zero becomes 10 columns by 2 rows. The call takes columns first, whereas stty prints
    // rows first, hence "2 10" here and "43 132" for 132 by 43 below.
    EXPECT_EQ(terminal::pty_resize(table_, id_, 0, 0, kTerminalApp), kNull);
    EXPECT_EQ(write("echo size-$(stty size)\n"), kNull);
    EXPECT_NE(output_with("size-2 10").find("size-2 10"), std::string::npos);
    EXPECT_EQ(terminal::pty_resize(table_, id_, 132, 43, kTerminalApp), kNull);
    EXPECT_EQ(write("echo size-$(stty size)\n"), kNull);
    EXPECT_NE(output_with("size-43 132").find("size-43 132"), std::string::npos);
}

TEST_F(Session, KillEndsInOneExitEvenWhileABackgroundJobHoldsTheTerminal) {
    // The background sleep keeps the terminal open for up to five seconds after the shell is gone.
    // The exit is expected within one second, so it must not depend on the terminal being closed
    // by everyone.
    EXPECT_EQ(write("sleep 5 & echo job-$((1+1))\n"), kNull);
    output_with("job-2");
    // Fetched now because the kill removes the entry that shell_pid() looks up.
    const pid_t pid = shell_pid();
    EXPECT_EQ(terminal::pty_kill(table_, id_, kTerminalApp), kNull);
    const auto events = recorded_.host->wait_exit(id_, 1s);
    EXPECT_EQ(exits(events), 1U);
    EXPECT_TRUE(test_support::reaped_within(pid, terminal::kHangUpGrace + 2s));
    // Gone from the table: a second kill is fine, the rest find nothing.
    EXPECT_EQ(terminal::pty_kill(table_, id_, kTerminalApp), kNull);
    EXPECT_EQ(write("x"), std::unexpected(std::string("no such terminal")));
    EXPECT_EQ(terminal::pty_resize(table_, id_, 80, 24, kTerminalApp),
              std::unexpected(std::string("no such terminal")));
    // Leaves time for a late second exit to be recorded before the count is repeated.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(exits(recorded_.host->of(id_)), 1U);
}

// The processes whose session is the shell's, read from /proc.
std::vector<pid_t> in_session(pid_t leader) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // Names that are not all digits are no processes. A process can also end between the
        // listing and the read; getline then fails and the entry is skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos || !std::getline(stat, line)) {
            continue;
        }
        // The command name stands in parentheses and may itself contain spaces or a closing
        // parenthesis, so the fields are counted from the last one. In "12 (a) b) S 1 12 12" the
        // cut skips the last parenthesis and the space and starts at S.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        char state = 0;
        pid_t parent = 0;
        pid_t group = 0;
        pid_t session = 0;
        fields >> state >> parent >> group >> session;
        // A zombie has ended and only waits to be reaped, so it does not count as left over.
        if (session == leader && state != 'Z') {
            found.push_back(std::stoi(name));
        }
    }
    return found;
}

// Whatever a failed case leaves of the session is killed by the test itself: a job that forks
// without end and ignores the hang-up would otherwise fill the machine's process table.
struct SessionSweep {
    pid_t leader;
    ~SessionSweep() {
        const auto give_up = std::chrono::steady_clock::now() + 10s;
        for (auto left = in_session(leader); !left.empty() && std::chrono::steady_clock::now() < give_up;
             left = in_session(leader)) {
            // All members are stopped before the first is killed, so that none can fork while the
            // others are being killed. Neither signal can be caught or ignored. A child forked
            // before its parent was stopped is found by the next look, for ten seconds at most.
            for (const int signal_number : {SIGSTOP, SIGKILL}) {
                for (const pid_t pid : left) {
                    ::kill(pid, signal_number);
                }
            }
            std::this_thread::sleep_for(10ms);
        }
    }
};

TEST(SessionKill, EndsEveryProcessOfTheSessionWithOneExit) {
    struct Case {
        std::string shell;
        std::string jobs;        // typed first, ends by printing "jobs-2"
        std::string foreground;  // typed then, left running
        std::size_t running;     // processes of the session before the kill, at least
    };
    const std::string pipelines = "sleep 300 & sleep 301 | cat &\necho jobs-$((1+1))\n";
    // Ignores the hang-up and forks every 10 ms, so the session keeps gaining members while it is killed.
    const std::string forking = "(trap '' HUP; while :; do sleep 987 & sleep 0.01; done) &\necho jobs-$((1+1))\n";
    // bash hands the hang-up on to its jobs; sh does not, so its jobs are killed once the moment has passed.
    // The shell, the job, the two of the background pipeline and the two in the foreground:
    for (const Case& c : {
             Case{"/bin/bash", pipelines, "sleep 302 | sleep 303\n", 6},
             Case{"/bin/sh", pipelines, "sleep 302 | sleep 303\n", 6},
             Case{"/bin/sh", forking, "", 20},
             Case{"/bin/bash", forking, "", 20},
         }) {
        const auto recorded = test_support::recorded_app();
        terminal::SessionTable table;
        const auto spawned = terminal::spawn_session(*recorded.app, table, c.shell, std::nullopt, std::nullopt,
                                                     std::nullopt, kTerminalApp);
        ASSERT_TRUE(spawned.has_value()) << spawned.error();
        const auto id = spawned->at("id").get<std::uint32_t>();
        pid_t leader = 0;
        {
            // The block gives the lock back before the calls below, which work on the same table.
            auto locked = table.guarded.lock();
            leader = (*locked)->sessions.at(id).child.pid();
        }
        // From here on every way out of this round sweeps the session, including a failed ASSERT,
        // which returns from the test. Being declared after the table, the sweep also runs before
        // the table is destroyed.
        const SessionSweep sweep{leader};
        EXPECT_EQ(terminal::pty_write(table, id, c.jobs, terminal::kWriteBound, kTerminalApp), kNull);
        recorded.host->wait_output(id, "jobs-2");
        EXPECT_EQ(terminal::pty_write(table, id, c.foreground, terminal::kWriteBound, kTerminalApp), kNull);
        // The count is kept from the look that reached it: a forking job's short-lived members come
        // and go, so a second look may find one fewer.
        std::size_t running = 0;
        // Up to 200 looks, 20 ms apart, so about four seconds of pauses. The pipelines reach their
        // six members when all commands have started; the forking loop adds one long sleep each
        // round until there are twenty.
        for (int tries = 0; tries < 200 && (running = in_session(leader).size()) < c.running; ++tries) {
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_GE(running, c.running) << c.shell << " " << c.jobs;

        EXPECT_EQ(terminal::pty_kill(table, id, kTerminalApp), kNull);
        // A job that ignores the hang-up is ended only after the grace time, so the limit is that
        // time and a margin.
        const auto deadline = std::chrono::steady_clock::now() + terminal::kHangUpGrace + 5s;
        while (!in_session(leader).empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        // Compared with an empty vector rather than tested for emptiness, so that a failure prints
        // the pids that are left.
        EXPECT_EQ(in_session(leader), std::vector<pid_t>()) << c.shell << " " << c.jobs;
        // Nothing left behind forks again later.
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(in_session(leader), std::vector<pid_t>()) << c.shell << " " << c.jobs;
        const auto events = recorded.host->wait_exit(id);
        EXPECT_EQ(exits(events), 1U) << c.shell;
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(exits(recorded.host->of(id)), 1U) << c.shell;
    }
}

TEST_F(Session, AShellThatEndsByItselfStaysInTheTableUntilKilled) {
    EXPECT_EQ(write("exit\n"), kNull);
    EXPECT_EQ(exits(recorded_.host->wait_exit(id_)), 1U);
    // The exit event is already out, yet the resize still succeeds because the entry is there.
    // Only the kill below makes the id unknown.
    EXPECT_EQ(terminal::pty_resize(table_, id_, 80, 24, kTerminalApp), kNull);
    EXPECT_EQ(terminal::pty_kill(table_, id_, kTerminalApp), kNull);
    EXPECT_EQ(terminal::pty_resize(table_, id_, 80, 24, kTerminalApp),
              std::unexpected(std::string("no such terminal")));
}

TEST_F(Session, ABigPasteIntoAProgramThatReadsNothingFailsWithinTheBoundAndKeepsTheSession) {
    // The quotes keep the echo of the typed line from matching what the line prints.
    EXPECT_EQ(write("stty raw -echo; echo re''ady; exec sleep 30\n"), kNull);
    // Once this appears, raw mode is on and echo is off, so the paste below is not sent back as
    // output. The exec then puts sleep in the shell's place, and sleep reads no input.
    output_with("ready");
    const auto began = std::chrono::steady_clock::now();
    // 1 << 20 is 1 MiB, far more than a terminal queues for a program that does not read. The
    // write fills the queue, waits out its 300 ms and answers with the text of EAGAIN, which is
    // error 11 on Linux.
    EXPECT_EQ(terminal::pty_write(table_, id_, std::string(1 << 20, 'x'), 300ms, kTerminalApp),
              std::unexpected(std::string("Resource temporarily unavailable (os error 11)")));
    // Well above the 300 ms bound but far below the 30 s of sleep, so a write that waited for the
    // program to end would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 3s);
    EXPECT_EQ(terminal::pty_resize(table_, id_, 80, 24, kTerminalApp), kNull);
}

TEST(SessionCommands, UnknownIdsGateAndBrokenLock) {
    terminal::SessionTable table;
    // Id 7 was never given out. Write and resize refuse it, while kill answers null however often
    // it is called, because the session is gone either way.
    EXPECT_EQ(terminal::pty_write(table, 7, "x", terminal::kWriteBound, kTerminalApp),
              std::unexpected(std::string("no such terminal")));
    EXPECT_EQ(terminal::pty_resize(table, 7, 80, 24, kTerminalApp), std::unexpected(std::string("no such terminal")));
    EXPECT_EQ(terminal::pty_kill(table, 7, kTerminalApp), kNull);
    EXPECT_EQ(terminal::pty_kill(table, 7, kTerminalApp), kNull);

    const std::unexpected<std::string> gate((std::string(terminal::kPanelApp.refusal)));
    // The id is still unknown, so getting the refusal here shows that the gate is asked before the
    // table is searched.
    EXPECT_EQ(terminal::pty_write(table, 7, "x", terminal::kWriteBound, kMonitorApp), gate);
    EXPECT_EQ(terminal::pty_resize(table, 7, 80, 24, kMonitorApp), gate);
    EXPECT_EQ(terminal::pty_kill(table, 7, kMonitorApp), gate);

    // Poisoned last, because from then on all three calls answer busy, even the kill of an unknown
    // id.
    table.guarded.poison_for_test();
    const std::unexpected<std::string> busy(std::string("busy"));
    EXPECT_EQ(terminal::pty_write(table, 7, "x", terminal::kWriteBound, kTerminalApp), busy);
    EXPECT_EQ(terminal::pty_resize(table, 7, 80, 24, kTerminalApp), busy);
    EXPECT_EQ(terminal::pty_kill(table, 7, kTerminalApp), busy);
}

}  // namespace
