/*
 * Runs real programs on pseudo-terminals and checks what reaches the controlling side, along with
 * signals, sessions, descriptors, time limits and error texts. start() opens a terminal and spawns
 * a program on it, then hands back the controlling side and the child; Output drains that side on
 * its own thread while the test waits for a text or for the end. Destroying an Output joins its
 * thread, so the output has to end first: the program finishes, or the test kills it and gives up
 * the master.
 */
#include "platform/pty.hpp"

#include "support/reaped.hpp"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <time.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Reads a terminal's output on a thread of its own until it ends.
class Output {
public:
    explicit Output(const platform::PtyMaster& master) : Output(clone(master)) {}
    explicit Output(platform::PtyReader reader)
        : thread_([this, reader = std::move(reader)] {
              std::array<char, 4096> buffer{};
              // The blocking read happens outside the lock, so waiters can look at the text
              // meanwhile. An empty result, whatever its cause, ends the loop.
              while (const auto got = reader.read_some(buffer)) {
                  std::lock_guard lock(mutex_);
                  text_.append(buffer.data(), *got);
                  changed_.notify_all();
              }
              std::lock_guard lock(mutex_);
              ended_ = true;
              changed_.notify_all();
          }) {}
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() { thread_.join(); }

    // Searches everything received so far, so text that came before the call counts, and so does a
    // part split over two reads. The end of the output does not cut the wait short: a missing part
    // costs the whole limit.
    bool wait_for(const std::string& part, std::chrono::milliseconds limit = 10s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return text_.find(part) != std::string::npos; });
    }
    bool wait_end(std::chrono::milliseconds limit = 10s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return ended_; });
    }
    std::string text() {
        std::lock_guard lock(mutex_);
        return text_;
    }

private:
    // ASSERT_* needs a void function, so a failed clone is recorded with EXPECT_TRUE and a default
    // reader stands in for it.
    static platform::PtyReader clone(const platform::PtyMaster& master) {
        auto reader = master.clone_reader();
        EXPECT_TRUE(reader.has_value()) << reader.error();
        return reader ? std::move(*reader) : platform::PtyReader();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::string text_;
    bool ended_ = false;
    // Declared last so that the mutex, the condition variable, the text and the flag exist before
    // the thread starts using them.
    std::thread thread_;
};

struct Started {
    platform::PtyMaster master;
    platform::PtyChild child;
};

Started start(platform::PtyCommand command, platform::PtySize size = {24, 80}) {
    auto pair = platform::open_pty(size);
    EXPECT_TRUE(pair.has_value()) << pair.error();
    auto child = platform::spawn_on_pty(pair->program_side, command);
    EXPECT_TRUE(child.has_value()) << child.error();
    // The program side stays in the local pair and is destroyed on return. A terminal's output
    // ends only when no process holds that side, so keeping it here would hold up wait_end().
    return {std::move(pair->master), std::move(*child)};
}

platform::PtyCommand shell_running(std::string script) {
    return {"/bin/sh", {"-c", std::move(script)}, std::nullopt, {}};
}

// Reads the names in /proc/<pid>/fd, which are descriptor numbers; the set is empty if the folder
// cannot be opened. When pid is this process, the folder being read is listed as well.
std::set<std::string> descriptors_of(pid_t pid) {
    std::set<std::string> names;
    DIR* folder = ::opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (folder == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] != '.') {
            names.insert(entry->d_name);
        }
    }
    ::closedir(folder);
    return names;
}

TEST(Pty, TheProgramRunsInANewSessionOnItsTerminalWithDefaultSignals) {
    // Libraries in the program ignore SIGPIPE; the shell must not inherit that.
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &before);
    // An ignored signal stays ignored across exec, unlike a handled one. SIGPIPE is 13, so if it
    // leaked through, the mask would read 0000000000001000 instead of all zeros. The size is rows,
    // then columns, which stty prints as "7 42".
    auto [master, child] = start(shell_running("tty; grep SigIgn /proc/self/status; stty size"), {7, 42});
    ::sigaction(SIGPIPE, &before, nullptr);
    Output output(master);
    ASSERT_TRUE(output.wait_end()) << output.text();
    EXPECT_NE(output.text().find("/dev/pts/"), std::string::npos) << output.text();
    EXPECT_NE(output.text().find("SigIgn:\t0000000000000000"), std::string::npos) << output.text();
    EXPECT_NE(output.text().find("7 42"), std::string::npos) << output.text();
}

TEST(Pty, ASecondProgramInheritsOnlyItsStandardStreams) {
    auto first = start({"sleep", {"30"}, std::nullopt, {}});
    // The first terminal's master, reader and writer are all open while the second program starts,
    // so a leaked one would show up in its list.
    auto first_reader = first.master.clone_reader();
    auto first_writer = first.master.take_writer();
    auto second = start({"sleep", {"30"}, std::nullopt, {}});
    // The program opens files of its own as it starts; once settled it holds only these.
    const std::set<std::string> standard{"0", "1", "2"};
    std::set<std::string> held;
    // Polls for at most 100 x 20 ms, about two seconds. The last listing stays in held, so a
    // failure prints what was still open.
    for (int i = 0; i < 100 && (held = descriptors_of(second.child.pid())) != standard; ++i) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(held, standard);
    EXPECT_EQ(::getsid(second.child.pid()), second.child.pid());
    for (Started* started : {&first, &second}) {
        const pid_t pid = started->child.pid();
        started->child.kill();
        started->child.release();
        EXPECT_TRUE(test_support::reaped_within(pid)) << "not reaped: " << pid;
    }
}

TEST(Pty, ReleasingTheControllingSideEndsTheOutputWhileABackgroundJobHoldsTheTerminal) {
    // The job ignores the hang-up that the end of the session leader sends, as nohup would.
    auto started = start(shell_running("(trap '' HUP; exec sleep 3) & echo started; exec sleep 30"));
    Output output(started.master);
    ASSERT_TRUE(output.wait_for("started"));
    started.child.kill();
    started.master = {};
    // The limit is shorter than the job's three seconds, so the end has to come from giving up the
    // master and not from the job closing the terminal. Output holds a reader of its own, which
    // must notice this too.
    EXPECT_TRUE(output.wait_end(2s));
}

TEST(Pty, TheOutputEndsWhenTheProgramEndsAndKeepsItsLastWords) {
    auto started = start(shell_running("printf 'last words'"));
    Output output(started.master);
    ASSERT_TRUE(output.wait_end());
    // The script prints no newline because the terminal would turn it into "\r\n"; this way the
    // whole text can be compared exactly.
    EXPECT_EQ(output.text(), "last words");
}

TEST(Pty, InputReachesTheProgramAndTheWriterIsTakenOnce) {
    auto started = start(shell_running("read line; echo \"got $line\""));
    Output output(started.master);
    auto writer = started.master.take_writer();
    ASSERT_TRUE(writer.has_value());
    EXPECT_EQ(started.master.take_writer().error(), platform::kWriterTaken);
    ASSERT_TRUE(writer->write_all("hello\n", 5s).has_value());
    // The terminal echoes the typed "hello" too, so the test looks for "got hello", which only the
    // shell can print.
    EXPECT_TRUE(output.wait_for("got hello")) << output.text();
    EXPECT_TRUE(output.wait_end());
}

TEST(Pty, AWriteToAProgramThatReadsNothingGivesUpWithinItsBound) {
    // Raw mode makes unread input pile up until the terminal takes no more, and -echo keeps it out
    // of the output. "ready" is printed after stty, so the write cannot start before the mode is
    // set.
    auto started = start(shell_running("stty raw -echo; echo ready; exec sleep 30"));
    Output output(started.master);
    ASSERT_TRUE(output.wait_for("ready"));
    auto writer = started.master.take_writer();
    ASSERT_TRUE(writer.has_value());
    const auto began = std::chrono::steady_clock::now();
    // 1 << 20 is 1048576 bytes, far more than a terminal queues for a program that does not read.
    // The write therefore stalls, and the 300 ms bound must end it with EAGAIN, error 11.
    const auto written = writer->write_all(std::string(1 << 20, 'x'), 300ms);
    EXPECT_LT(std::chrono::steady_clock::now() - began, 3s);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), "Resource temporarily unavailable (os error 11)");
    started.child.kill();
    started.master = {};
    *writer = {};
    EXPECT_TRUE(output.wait_end());
}

TEST(Pty, AWriteToATerminalWhoseProgramHasEndedFailsAtOnceWithLittleCpu) {
    for (const std::size_t size : {std::size_t{1}, std::size_t{1} << 20}) {
        auto started = start(shell_running("exit 0"));
        auto writer = started.master.take_writer();
        ASSERT_TRUE(writer.has_value());
        {
            // Waiting for the end proves that the program's side is closed, and leaving the block
            // joins the reader thread before the write is timed.
            Output output(started.master);
            ASSERT_TRUE(output.wait_end());
        }
        timespec cpu_before{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu_before);
        const auto began = std::chrono::steady_clock::now();
        const auto written = writer->write_all(std::string(size, 'x'), 3s);
        const auto took = std::chrono::steady_clock::now() - began;
        timespec cpu_after{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu_after);
        // The nanosecond part may be negative and still adds up: from 1.9 s to 2.1 s gives 1 - 0.8
        // = 0.2 s.
        const double cpu_seconds = static_cast<double>(cpu_after.tv_sec - cpu_before.tv_sec) +
                                   static_cast<double>(cpu_after.tv_nsec - cpu_before.tv_nsec) / 1e9;
        EXPECT_EQ(written.has_value() ? "written" : written.error(), "Input/output error (os error 5)") << size;
        // The write may take up to 3 s, so a result within one second means it did not wait for
        // its limit. The thread's CPU time also rules out a busy loop around the hung-up terminal.
        EXPECT_LT(took, 1s) << size;
        EXPECT_LT(cpu_seconds, 0.5) << size;
    }
}

TEST(Pty, EveryDescriptorIsCloseOnExec) {
    const std::set<std::string> before = descriptors_of(::getpid());
    auto pair = platform::open_pty({24, 80});
    ASSERT_TRUE(pair.has_value());
    auto reader = pair->master.clone_reader();
    auto writer = pair->master.take_writer();
    ASSERT_TRUE(reader.has_value() && writer.has_value());
    std::size_t opened = 0;
    for (const std::string& name : descriptors_of(::getpid())) {
        if (!before.contains(name)) {
            ++opened;
            EXPECT_TRUE(::fcntl(std::stoi(name), F_GETFD) & FD_CLOEXEC) << name;
        }
    }
    // Both sides, both ends of the hang-up pipe, the reader's two copies and the writer.
    EXPECT_EQ(opened, 7U);
}

TEST(Pty, AProgramThatCannotStartAnswersWhy) {
    struct Case {
        platform::PtyCommand command;
        std::string answer;
    };
    // A bare name is looked up and answers "program not found", while a path gives the system's
    // own error. The length 9 keeps the NUL and the x after the seven characters of /bin/sh;
    // without it the string would stop at the NUL and name a real shell.
    const std::vector<Case> cases{
        {{"/nonexistent", {}, std::nullopt, {}}, "No such file or directory (os error 2)"},
        {{"no-such-program-anywhere", {}, std::nullopt, {}}, "program not found"},
        {{"/bin/sh", {}, std::string("/nonexistent"), {}}, "No such file or directory (os error 2)"},
        {{"/", {}, std::nullopt, {}}, "Permission denied (os error 13)"},
        {{std::string("/bin/sh\0x", 9), {}, std::nullopt, {}}, "Invalid argument (os error 22)"},
        {{"", {}, std::nullopt, {}}, "Invalid argument (os error 22)"},
    };
    for (const Case& c : cases) {
        auto pair = platform::open_pty({24, 80});
        ASSERT_TRUE(pair.has_value());
        // A missing working folder or a refused exec must come back as the result of this call,
        // not as a child that ends at once.
        const auto child = platform::spawn_on_pty(pair->program_side, c.command);
        ASSERT_FALSE(child.has_value()) << c.command.program;
        EXPECT_EQ(child.error(), c.answer) << c.command.program;
    }
}

}  // namespace
