#include "system_monitor/process_table.hpp"

#include "support/fixture_tree.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using sysmon::Clock;
using sysmon::ProcessEntry;
using sysmon::ProcessTable;

class ProcessTableTest : public ::testing::Test {
protected:
    test_support::FixtureTree tree{"proc-basic"};
    sysmon::TableSources sources{tree.root(), 100, 4096, 1700000000};
    ProcessTable table;
    Clock::time_point now{std::chrono::seconds(50)};

    void refresh(std::chrono::milliseconds later = std::chrono::milliseconds(1000)) {
        now += later;
        sysmon::refresh_process_table(table, sources, now);
    }

    const ProcessEntry* find(std::uint32_t pid) const {
        for (const auto& entry : table.entries) {
            if (entry.pid == pid) {
                return &entry;
            }
        }
        return nullptr;
    }
};

TEST_F(ProcessTableTest, FirstRefreshReadsEveryDetail) {
    refresh();
    std::vector<std::uint32_t> pids;
    for (const auto& entry : table.entries) {
        pids.push_back(entry.pid);
    }
    EXPECT_EQ(pids, (std::vector<std::uint32_t>{1, 2, 40, 41, 43, 44, 45}));

    const auto* init = find(1);
    EXPECT_EQ(init->exe, "/usr/lib/systemd/systemd");
    EXPECT_EQ(init->uid, 0u);
    EXPECT_EQ(init->cmd, "/sbin/init splash");
    EXPECT_EQ(init->mem, 3000u * 4096);
    EXPECT_EQ(init->vmem, 170000000u);
    EXPECT_EQ(init->start, 1700000000u);
    EXPECT_EQ(init->run, 5000u);
    EXPECT_EQ(init->io_current.read_bytes, 4096u);
    EXPECT_EQ(init->io_previous.read_bytes, 0u);
    EXPECT_EQ(init->cpu_percent, 0.0f);

    const auto* odd = find(40);
    EXPECT_EQ(odd->name, "a) (b");
    EXPECT_EQ(odd->ppid, 1u);
    EXPECT_EQ(odd->state, 'R');
    EXPECT_EQ(odd->cmd, "odd  two words");
    EXPECT_EQ(odd->start, 1700000005u);

    const auto* kernel_thread = find(45);
    EXPECT_FALSE(kernel_thread->exe);
    EXPECT_TRUE(kernel_thread->exe_settled);
    EXPECT_EQ(kernel_thread->cmd, "");

    const auto* zombie = find(41);
    EXPECT_EQ(zombie->state, 'Z');
    EXPECT_FALSE(zombie->exe);

    // Another user's process: its I/O cannot be read and counts as nothing, its uid has no account.
    const auto* stranger = find(44);
    EXPECT_EQ(stranger->uid, 4242u);
    EXPECT_EQ(stranger->io_current.read_bytes, 0u);
    EXPECT_EQ(stranger->io_current.write_bytes, 0u);
}

TEST_F(ProcessTableTest, SecondRefreshGivesCpuAndIoSinceTheFirst) {
    refresh();
    tree.write("proc/40/stat", test_support::stat_line(40, "a) (b", 'R', 1, 15 + 50, 500));
    tree.write("proc/40/io", test_support::io_text(100 + 7, 200));
    refresh(std::chrono::milliseconds(500));
    const auto* odd = find(40);
    EXPECT_EQ(odd->cpu_percent, 100.0f);
    EXPECT_EQ(odd->io_previous.read_bytes, 100u);
    EXPECT_EQ(odd->io_current.read_bytes, 107u);

    // Two refreshes within one clock reading: no interval, no use.
    tree.write("proc/40/stat", test_support::stat_line(40, "a) (b", 'R', 1, 15 + 90, 500));
    refresh(std::chrono::milliseconds(0));
    EXPECT_EQ(find(40)->cpu_percent, 0.0f);
}

TEST_F(ProcessTableTest, AReusedIdIsANewProcess) {
    refresh();
    tree.write("proc/43/stat", test_support::stat_line(43, "newcomer", 'S', 1, 5000, 90000));
    tree.link("proc/43/exe", "/usr/bin/newcomer");
    tree.write("proc/43/status", "Name:\tnewcomer\nUid:\t0\t0\t0\t0\n");
    tree.write("proc/43/cmdline", std::string("newcomer\0--x\0", 13));
    tree.write("proc/43/io", test_support::io_text(10, 20));
    refresh();
    const auto* reused = find(43);
    EXPECT_EQ(reused->name, "newcomer");
    EXPECT_EQ(reused->exe, "/usr/bin/newcomer");
    EXPECT_EQ(reused->uid, 0u);
    EXPECT_EQ(reused->cmd, "newcomer --x");
    EXPECT_EQ(reused->cpu_percent, 0.0f);
    EXPECT_EQ(reused->io_previous.read_bytes, 0u);
    EXPECT_EQ(reused->io_current.read_bytes, 10u);
}

TEST_F(ProcessTableTest, LaterProcessesGetOwnerAndCommandLineAndEndedOnesLeave) {
    refresh();
    tree.write("proc/50/stat", test_support::stat_line(50, "late", 'S', 1, 0, 100000));
    tree.write("proc/50/status", "Name:\tlate\nUid:\t1000\t1000\t1000\t1000\n");
    tree.write("proc/50/cmdline", std::string("late\0arg\0", 9));
    tree.write("proc/50/io", test_support::io_text(1, 2));
    // A newcomer whose figures cannot be read yet is left out until they can.
    tree.write("proc/51/status", "Name:\thalf\nUid:\t0\t0\t0\t0\n");
    tree.remove("proc/1");
    tree.remove("proc/40");
    refresh();
    EXPECT_EQ(find(1), nullptr);
    EXPECT_EQ(find(40), nullptr);
    EXPECT_EQ(find(51), nullptr);
    const auto* late = find(50);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->uid, 1000u);
    EXPECT_EQ(late->cmd, "late arg");
}

// The figures that a reading decides, as one comparable value.
auto figures(const ProcessEntry& e) {
    return std::tuple(e.pid, e.start_ticks, e.ppid, e.name, e.state, e.cpu_ticks, e.mem, e.vmem, e.start, e.exe,
                      e.exe_settled, e.uid, e.cmd, e.io_current.read_bytes, e.io_current.write_bytes,
                      e.io_previous.read_bytes, e.io_previous.write_bytes);
}

TEST_F(ProcessTableTest, TheFolderIsListedAgainOnceAnIdWasHandedOut) {
    // A /proc of this program's own ids, whose loadavg tells the id handed out last.
    tree.remove("proc/self");
    tree.link("proc/self", std::to_string(platform::own_pid()));
    refresh();
    ASSERT_EQ(table.newest_id, 4000u);
    tree.write("proc/46/stat", test_support::stat_line(46, "late", 'S', 1, 10, 500));
    tree.remove("proc/45");
    refresh();
    EXPECT_EQ(find(46), nullptr) << "listed though no id was handed out";
    EXPECT_EQ(find(45), nullptr) << "an ended process stays without a listing";
    tree.write("proc/loadavg", "0.50 0.25 0.10 2/300 4001\n");
    refresh();
    EXPECT_NE(find(46), nullptr);
}

// A table read by the pool one id per job, beside one read by the caller alone.
struct TablePair {
    ProcessTable serial;
    ProcessTable parallel;
    TablePair() {
        parallel.processes_per_reader = 1;
        parallel.newcomers_per_reader = 1;
        parallel.pool = std::make_unique<sysmon::ReadPool>(3);
    }
    void refresh(const sysmon::TableSources& sources, Clock::time_point now) {
        sysmon::refresh_process_table(serial, sources, now);
        sysmon::refresh_process_table(parallel, sources, now);
    }
};

TEST_F(ProcessTableTest, ThePoolReadsTheSameTableAsTheCallerAlone) {
    TablePair tables;
    tables.refresh(sources, now);
    tree.write("proc/40/io", test_support::io_text(100 + 7, 200));
    tree.remove("proc/1");
    tables.refresh(sources, now + std::chrono::seconds(1));
    ASSERT_EQ(tables.serial.entries.size(), tables.parallel.entries.size());
    for (std::size_t i = 0; i < tables.serial.entries.size(); ++i) {
        EXPECT_EQ(figures(tables.serial.entries[i]), figures(tables.parallel.entries[i]));
    }
}

TEST_F(ProcessTableTest, ProcessesPastTheDescriptorCapAreReadAsFully) {
    ProcessTable capped;
    capped.descriptor_cap = 3;
    const auto both = [&] {
        refresh();
        sysmon::refresh_process_table(capped, sources, now);
    };
    both();
    tree.write("proc/43/io", test_support::io_text(50, 60));
    tree.write("proc/2/stat", test_support::stat_line(2, "kthreadd", 'S', 0, 70, 1));
    both();
    std::size_t held = 0;
    for (const auto& entry : capped.entries) {
        held += (entry.stat_fd.get() >= 0 ? 1u : 0u) + (entry.io_fd.get() >= 0 ? 1u : 0u);
    }
    EXPECT_EQ(held, 3u);
    ASSERT_EQ(capped.entries.size(), table.entries.size());
    for (std::size_t i = 0; i < table.entries.size(); ++i) {
        EXPECT_EQ(figures(capped.entries[i]), figures(table.entries[i])) << "pid " << table.entries[i].pid;
    }
    // Descriptors freed by a process that left go to the next one that has none.
    tree.remove("proc/1");
    tree.remove("proc/2");
    both();
    both();
    held = 0;
    for (const auto& entry : capped.entries) {
        held += (entry.stat_fd.get() >= 0 ? 1u : 0u) + (entry.io_fd.get() >= 0 ? 1u : 0u);
    }
    EXPECT_EQ(held, 3u);
}

// Children that wait until they are killed.
class Children {
public:
    pid_t start() {
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (;;) {
                ::pause();
            }
        }
        pids_.push_back(pid);
        return pid;
    }
    // One that waits in a second thread as well.
    pid_t start_threaded() {
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::thread([] {
                for (;;) {
                    ::pause();
                }
            }).detach();
            for (;;) {
                ::pause();
            }
        }
        pids_.push_back(pid);
        return pid;
    }
    // One that writes the next of `sizes` on every SIGUSR1, then answers one byte on the
    // returned pipe. Storage writes are counted where pages of a disk's file system are
    // dirtied (not on tmpfs), so the file is an unnamed one in the working folder. Each write
    // goes to a part of the file far from the others, so that no page or large folio that an
    // earlier write dirtied is written again (a page dirty already is not counted twice).
    std::pair<pid_t, int> start_writer(const std::vector<std::size_t>& sizes) {
        int answer[2];
        if (::pipe(answer) != 0) {
            return {-1, -1};
        }
        sigset_t usr1;
        sigemptyset(&usr1);
        sigaddset(&usr1, SIGUSR1);
        sigset_t before;
        ::sigprocmask(SIG_BLOCK, &usr1, &before);
        const pid_t pid = ::fork();
        if (pid == 0) {
            constexpr off_t kApart = off_t{16} << 20;
            const int file = ::open(".", O_TMPFILE | O_WRONLY, 0600);
            for (std::size_t round = 0; round < sizes.size(); ++round) {
                int signal = 0;
                ::sigwait(&usr1, &signal);
                const std::string block(sizes[round], 'x');
                const bool wrote = file >= 0 &&
                                   ::pwrite(file, block.data(), block.size(), static_cast<off_t>(round) * kApart) ==
                                       static_cast<ssize_t>(block.size());
                const char done = wrote ? 'y' : 'n';
                if (::write(answer[1], &done, 1) != 1) {
                    ::_exit(1);
                }
            }
            for (;;) {
                ::pause();
            }
        }
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        ::close(answer[1]);
        pids_.push_back(pid);
        return {pid, answer[0]};
    }
    void end(pid_t pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        std::erase(pids_, pid);
    }
    ~Children() {
        for (const pid_t pid : std::vector<pid_t>(pids_)) {
            end(pid);
        }
    }

private:
    std::vector<pid_t> pids_;
};

const ProcessEntry* find_in(const ProcessTable& table, std::uint32_t pid) {
    for (const auto& entry : table.entries) {
        if (entry.pid == pid) {
            return &entry;
        }
    }
    return nullptr;
}

TEST(ProcessTableOnThisMachine, HeldFilesTellAnEndedProcessFromAZombie) {
    Children children;
    const pid_t child = children.start();
    sysmon::TableSources live;
    ProcessTable table;
    sysmon::refresh_process_table(table, live, Clock::now());
    const auto* seen = find_in(table, static_cast<std::uint32_t>(child));
    ASSERT_NE(seen, nullptr);
    EXPECT_GE(seen->stat_fd.get(), 0);
    EXPECT_GE(seen->io_fd.get(), 0);

    // Killed but not reaped, it is a zombie and stays listed.
    ::kill(child, SIGKILL);
    for (int i = 0; i < 200; ++i) {
        sysmon::refresh_process_table(table, live, Clock::now());
        seen = find_in(table, static_cast<std::uint32_t>(child));
        if (seen == nullptr || seen->state == 'Z') {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->state, 'Z');

    children.end(child);
    sysmon::refresh_process_table(table, live, Clock::now());
    EXPECT_EQ(find_in(table, static_cast<std::uint32_t>(child)), nullptr);
}

TEST(ProcessTableOnThisMachine, IoIsKeptUnreadOnlyForAProcessOfOneThreadThatHasNotRun) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // The kernel counts whole pages, or whole folios, where they are dirtied: what a refresh
    // shows is at least what was written, however many pages that took.
    const std::vector<std::size_t> sizes = {2 * page, 1, 2 * page + 1, page - 1, 3 * page + page / 2};
    Children children;
    const auto sleeper = static_cast<std::uint32_t>(children.start());
    const auto threaded = static_cast<std::uint32_t>(children.start_threaded());
    const auto [writer_pid, answers] = children.start_writer(sizes);
    ASSERT_GE(answers, 0);
    const auto writer = static_cast<std::uint32_t>(writer_pid);
    sysmon::TableSources live;
    ProcessTable table;
    const auto refresh = [&] {
        sysmon::refresh_process_table(table, live, Clock::now());
        const auto* of_threaded = find_in(table, threaded);
        ASSERT_NE(of_threaded, nullptr);
        EXPECT_FALSE(of_threaded->io_carried);
    };
    const auto written_since = [&](std::uint32_t pid) {
        const auto* entry = find_in(table, pid);
        return entry->io_current.write_bytes - entry->io_previous.write_bytes;
    };
    // Once the children have settled into their waits, neither runs between two refreshes.
    refresh();
    for (int i = 0; i < 200; ++i) {
        refresh();
        if (find_in(table, sleeper)->io_carried && find_in(table, writer)->io_carried) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(find_in(table, sleeper)->io_carried);
    ASSERT_TRUE(find_in(table, writer)->io_carried);
    EXPECT_EQ(written_since(writer), 0u);

    for (const std::size_t size : sizes) {
        SCOPED_TRACE(testing::Message() << size << " bytes written");
        ::kill(writer_pid, SIGUSR1);
        char done = 0;
        ASSERT_EQ(::read(answers, &done, 1), 1);
        ASSERT_EQ(done, 'y');
        refresh();
        const auto* written = find_in(table, writer);
        EXPECT_FALSE(written->io_carried);
        EXPECT_GE(written_since(writer), size);
        EXPECT_EQ(written->io_current.read_bytes, written->io_previous.read_bytes);
        EXPECT_TRUE(find_in(table, sleeper)->io_carried);
        EXPECT_EQ(written_since(sleeper), 0u);
    }
    ::close(answers);
}

TEST(ProcessTableOnThisMachine, AProcessStartedAfterQuietRefreshesIsListed) {
    Children children;
    sysmon::TableSources live;
    ProcessTable table;
    sysmon::refresh_process_table(table, live, Clock::now());
    sysmon::refresh_process_table(table, live, Clock::now());
    ASSERT_TRUE(table.newest_id.has_value());
    const auto child = static_cast<std::uint32_t>(children.start());
    sysmon::refresh_process_table(table, live, Clock::now());
    EXPECT_NE(find_in(table, child), nullptr);
}

TEST(ProcessTableOnThisMachine, AHeldIdThatANewProcessTakesOverIsReadAfresh) {
    // A tree whose only process folder leads into the real /proc, first to one child and
    // then, once that child has ended, to another: the id that the table holds files of
    // is a new process now, as when the kernel hands out an id again.
    Children children;
    const pid_t first = children.start();
    const pid_t second = children.start();
    test_support::FixtureTree tree("proc-basic");
    tree.remove("proc");
    std::filesystem::create_directories(tree.root() + "/proc");
    tree.link("proc/77", "/proc/" + std::to_string(first));
    sysmon::TableSources sources{tree.root(), 100, 4096, 1700000000};
    ProcessTable table;
    sysmon::refresh_process_table(table, sources, Clock::now());
    ASSERT_EQ(table.entries.size(), 1u);
    const std::uint64_t first_start = table.entries[0].start_ticks;
    table.entries[0].cmd = "marked";
    ASSERT_GE(table.entries[0].stat_fd.get(), 0);

    children.end(first);
    tree.link("proc/77", "/proc/" + std::to_string(second));
    sysmon::refresh_process_table(table, sources, Clock::now());
    ASSERT_EQ(table.entries.size(), 1u);
    const auto& taken = table.entries[0];
    EXPECT_EQ(taken.pid, 77u);
    EXPECT_NE(taken.cmd, "marked");
    EXPECT_EQ(taken.io_previous.read_bytes, 0u);
    EXPECT_GE(taken.stat_fd.get(), 0);
    // The children were started within one clock tick or two; only the descriptor tells them apart.
    EXPECT_GE(taken.start_ticks, first_start);
}

TEST(ProcessTableOnThisMachine, ThePoolReadsTheSameProcessesAsTheCallerAlone) {
    // Processes start, exec and end during the readings, so the pool's reading is compared
    // only where a serial reading before it and one after it agree.
    sysmon::TableSources live;
    live.root = "/";
    ProcessTable before;
    ProcessTable after;
    TablePair tables;
    sysmon::refresh_process_table(before, live, Clock::now());
    tables.refresh(live, Clock::now());
    sysmon::refresh_process_table(after, live, Clock::now());
    const auto& parallel = tables.parallel.entries;
    ASSERT_FALSE(parallel.empty());
    for (std::size_t i = 1; i < parallel.size(); ++i) {
        EXPECT_LT(parallel[i - 1].pid, parallel[i].pid);
    }
    const auto find = [](const std::vector<ProcessEntry>& entries, const ProcessEntry& like) -> const ProcessEntry* {
        const auto found = std::lower_bound(entries.begin(), entries.end(), like.pid,
                                            [](const ProcessEntry& e, std::uint32_t pid) { return e.pid < pid; });
        return found != entries.end() && found->pid == like.pid && found->start_ticks == like.start_ticks ? &*found
                                                                                                          : nullptr;
    };
    const auto lasting = [](const ProcessEntry& e) { return std::tie(e.ppid, e.exe, e.uid, e.cmd); };
    bool found_self = false;
    for (const auto& one : before.entries) {
        const auto* later = find(after.entries, one);
        if (later == nullptr || lasting(*later) != lasting(one) || later->state == 'Z') {
            continue;
        }
        const auto* other = find(parallel, one);
        ASSERT_NE(other, nullptr) << "pid " << one.pid;
        EXPECT_EQ(std::tie(one.ppid, one.exe, one.uid, one.cmd),
                  std::tie(other->ppid, other->exe, other->uid, other->cmd))
            << "pid " << one.pid;
        found_self = found_self || one.pid == platform::own_pid();
    }
    EXPECT_TRUE(found_self);
}

}  // namespace
