/*
 * Checks how a process and its descendants are chosen, ordered and ended. The first test runs
 * kill_list on a table made by hand; the fixture tests run sysmon_kill on a fixture /proc with a
 * signaller that only records pids. The last tests fork real children and end them through
 * end_listed_process, so they need a live /proc and must reap what they start. The answer counts
 * the ids asked for and those whose signaller returned true.
 */
#include "system_monitor/process_kill.hpp"

#include "machine_fixture.hpp"
#include "platform/processes.hpp"
#include "support/fixture_tree.hpp"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <thread>

using nlohmann::json;

namespace {

// Entries keep the order of the list given here, and the expected orders below depend on it.
// Fields other than pid and ppid stay at their defaults.
sysmon::ProcessTable table_of(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> pid_and_parent) {
    sysmon::ProcessTable table;
    for (const auto& [pid, ppid] : pid_and_parent) {
        sysmon::ProcessEntry entry;
        entry.pid = pid;
        entry.ppid = ppid;
        table.entries.push_back(std::move(entry));
    }
    return table;
}

// From 100 the walk takes its children 110 and 120 in table order before the grandchild 111. An id
// already taken is not taken again, so the loop 200, 201, 200 ends after two. An id without an
// entry, such as 999, still gives a list of itself.
TEST(KillList, WalksBreadthFirstInTableOrder) {
    const auto family = table_of({{1, 0},
                                  {100, 1},
                                  {110, 100},
                                  {111, 110},
                                  {120, 100},
                                  {300, 1},
                                  {310, 300},
                                  {311, 310},
                                  {320, 300},
                                  {200, 201},
                                  {201, 200}});
    const struct {
        std::uint32_t pid;
        bool tree;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {100, true, {100, 110, 120, 111}},
        {100, false, {100}},
        {200, true, {200, 201}},  // a loop of parent links
        {300, true, {300, 320}},  // 310 is the shell; its child 311 stays out with it
        {999, true, {999}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sysmon::kill_list(family, c.pid, c.tree, 310), c.expected) << c.pid;
    }
}

// Members are initialised in the order declared, so tree and machine have to stay above state,
// which is built from both.
struct KillFixture : ::testing::Test {
    test_support::FixtureTree tree{"proc-kill"};
    MachineFixture machine;  // the shell is 40, a child of 30
    std::shared_ptr<sysmon::MachineState> state = machine.build(tree.root());
    std::vector<std::uint32_t> signalled;
    // The recorder reads this at each call, so a test can switch between signals that work and
    // signals that fail.
    bool succeed = true;
    sysmon::Signaller recorder = [this](const sysmon::ProcessEntry& entry) {
        signalled.push_back(entry.pid);
        return succeed;
    };
};

TEST_F(KillFixture, RefusesLowIdsTheShellAndItsParent) {
    for (const std::uint32_t pid : {0u, 1u, 4u, 40u, 30u}) {
        EXPECT_EQ(sysmon::sysmon_kill(*state, pid, true, recorder), std::unexpected(std::string(sysmon::kCannotEnd)))
            << pid;
    }
    // 5 is the lowest id that the guard lets through. The fixture has no such process, so it is
    // asked for but never reaches the signaller, and ended stays 0.
    EXPECT_EQ(sysmon::sysmon_kill(*state, 5, std::nullopt, recorder), (json{{"asked", 1}, {"ended", 0}}));
    EXPECT_TRUE(signalled.empty());
}

// The signalling order is the breadth-first list read backwards: 100, 110, 120, 111 becomes 111,
// 120, 110, 100. No parent is ended before its descendants, and an absent tree flag means the one
// process alone.
TEST_F(KillFixture, EndsDeepestFirst) {
    const struct {
        std::uint32_t pid;
        std::optional<bool> tree;
        std::vector<std::uint32_t> order;
    } cases[] = {
        {100, true, {111, 120, 110, 100}},
        {100, false, {100}},
        {100, std::nullopt, {100}},
        {200, true, {201, 200}},
        // From an ancestor of the shell: its parent goes like any descendant, the shell and its
        // child stay.
        {20, true, {50, 30, 20}},
    };
    for (const auto& c : cases) {
        // The recorder only appends, so the pids of the previous case have to go first.
        signalled.clear();
        const auto answer = sysmon::sysmon_kill(*state, c.pid, c.tree, recorder);
        EXPECT_EQ(signalled, c.order) << c.pid;
        EXPECT_EQ(answer, (json{{"asked", c.order.size()}, {"ended", c.order.size()}})) << c.pid;
    }
}

// 110 has one child, 111, so two are asked for, and a signaller that returns false leaves ended at
// 0. Once the folder of 111 is removed, the next call asks for 110 alone, so the kill works from a
// fresh reading and not from the table of the call before.
TEST_F(KillFixture, CountsOnlyWhatEndedAndSkipsGoneIds) {
    succeed = false;
    EXPECT_EQ(sysmon::sysmon_kill(*state, 110, true, recorder), (json{{"asked", 2}, {"ended", 0}}));
    succeed = true;
    tree.remove("proc/111");
    signalled.clear();
    EXPECT_EQ(sysmon::sysmon_kill(*state, 110, true, recorder), (json{{"asked", 1}, {"ended", 1}}));
    EXPECT_EQ(signalled, std::vector<std::uint32_t>{110});
}

TEST_F(KillFixture, BrokenLockAnswersBusy) {
    // From here on the guarded state counts as broken, and the call has to answer an error instead
    // of using it.
    state->guarded.poison_for_test();
    EXPECT_EQ(sysmon::sysmon_kill(*state, 100, true, recorder), std::unexpected(std::string("busy")));
}

// pause returns after a handled signal, hence the loop. A forked child must not return from here,
// or it would run on through the test program as a second copy.
[[noreturn]] void wait_forever() {
    for (;;) {
        ::pause();
    }
}

std::vector<std::uint32_t> children_of(std::uint32_t parent) {
    std::vector<std::uint32_t> children;
    for (const auto pid : platform::list_process_ids("/")) {
        const auto dir = platform::ProcessDir::open("/", pid);
        // A process can end between the listing and the opening of its folder; it is then passed
        // over.
        const auto stat = dir ? dir->stat() : std::nullopt;
        if (stat && stat->ppid == parent) {
            children.push_back(pid);
        }
    }
    return children;
}

// Waits for a process that this test adopted and answers the signal that ended it.
int reap(pid_t pid) {
    // WNOHANG with a 10 ms sleep bounds the wait to about ten seconds, so a process that was not
    // ended fails the test instead of hanging it. An exit without a signal also gives -1.
    for (int i = 0; i < 1000; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

TEST(KillRealProcesses, EndsAThreeGenerationTreeDeepestFirst) {
    // Orphans come back to this process, so every process of the tree can be reaped here.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // The tree is the target with two children, and the first child has one child of its own, so
    // four processes in all. Each of them ends in wait_forever.
    const pid_t target = ::fork();
    if (target == 0) {
        if (::fork() == 0) {
            if (::fork() == 0) {
                wait_forever();
            }
            wait_forever();
        }
        // The second child starts once the first is there, so it comes later in the table.
        ::usleep(50000);
        if (::fork() == 0) {
            wait_forever();
        }
        wait_forever();
    }
    std::vector<std::uint32_t> children;
    std::vector<std::uint32_t> grandchildren;
    // The forks run at their own pace, so the tree is polled for at least 10 ms a round, up to 500
    // rounds, until both generations show.
    for (int i = 0; i < 500 && (children.size() < 2 || grandchildren.empty()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        children = children_of(static_cast<std::uint32_t>(target));
        grandchildren = children.empty() ? std::vector<std::uint32_t>{} : children_of(children.front());
    }
    ASSERT_EQ(children.size(), 2u);
    ASSERT_EQ(grandchildren.size(), 1u);

    sysmon::MachineSources sources;
    sources.root = "/";
    const auto state = sysmon::build_machine_state(sources);
    std::vector<std::uint32_t> order;
    const auto answer = sysmon::sysmon_kill(*state, static_cast<std::uint32_t>(target), true,
                                            [&](const sysmon::ProcessEntry& entry) {
                                                order.push_back(entry.pid);
                                                return sysmon::end_listed_process("/", entry);
                                            });
    EXPECT_EQ(answer, (json{{"asked", 4}, {"ended", 4}}));
    // Breadth first the list is target, first child, second child, grandchild; the signals go out
    // in reverse.
    EXPECT_EQ(order, (std::vector<std::uint32_t>{grandchildren[0], children[1], children[0],
                                                 static_cast<std::uint32_t>(target)}));
    // The target is this process's own child. The others are adopted only once their parents have
    // died, which is why reap retries.
    for (const auto pid : {static_cast<std::uint32_t>(target), children[0], children[1], grandchildren[0]}) {
        EXPECT_EQ(reap(static_cast<pid_t>(pid)), SIGKILL) << pid;
    }
}

TEST(KillRealProcesses, LeavesAProcessWhoseStartTimeChanged) {
    const pid_t child = ::fork();
    if (child == 0) {
        wait_forever();
    }
    const auto dir = platform::ProcessDir::open("/", static_cast<std::uint32_t>(child));
    ASSERT_TRUE(dir);
    const auto stat = dir->stat();
    ASSERT_TRUE(stat);
    sysmon::ProcessEntry listed;
    listed.pid = static_cast<std::uint32_t>(child);
    // A pid can be handed out again, so pid and start time together name a process. One tick off
    // makes the entry stand for another process, and no signal may be sent.
    listed.start_ticks = stat->start_ticks + 1;
    EXPECT_FALSE(sysmon::end_listed_process("/", listed));
    // Signal 0 delivers nothing and only asks whether the pid can be signalled.
    EXPECT_EQ(::kill(child, 0), 0);

    listed.start_ticks = stat->start_ticks;
    EXPECT_TRUE(sysmon::end_listed_process("/", listed));
    EXPECT_EQ(reap(child), SIGKILL);
}

}  // namespace
