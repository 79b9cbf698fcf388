/*
 * Checks the parsers for /proc text and the ProcessDir reader that works on a process's folder.
 * The parser tests pair good text with damaged or overflowing text, which must give no value
 * instead of a wrong one. The ProcessDir tests read a fixture tree first and then the running test
 * itself. Fixture ids are tied to their roles: 1 is an ordinary process, 2 a kernel thread and 42
 * one that is gone.
 */
#include "platform/processes.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kFixture = TL_SOURCE_DIR "/tests/fixtures/proc-basic";

// Builds a full stat line in which the figures checked below can be told apart, with the name and
// state left open.
std::string stat_line(const std::string& name, const std::string& state = "S") {
    return "7 (" + name + ") " + state +
           " 3 7 7 0 -1 4194304 10 0 0 0 120 30 0 0 20 0 3 0 555 9000 12 18446744073709551615 1 1 0\n";
}

TEST(ParseProcessStat, NameEndsAtTheLastParenthesis) {
    struct Case {
        std::string name;
    };
    // These names hold parentheses and blanks or nothing at all. A parser that stopped at the
    // first ")" would cut "a) (b" to "a" and shift the figures after it.
    for (const Case& c : {Case{"bash"}, Case{"a) (b"}, Case{"with space"}, Case{"))"}, Case{"("}, Case{""}}) {
        const auto stat = platform::parse_process_stat(stat_line(c.name));
        ASSERT_TRUE(stat) << c.name;
        EXPECT_EQ(stat->name, c.name);
        EXPECT_EQ(stat->state, 'S');
        EXPECT_EQ(stat->ppid, 3u);
        EXPECT_EQ(stat->session, 7u);
        // User and system time added together: 120 + 30.
        EXPECT_EQ(stat->cpu_ticks, 150u);
        EXPECT_EQ(stat->threads, 3u);
        EXPECT_EQ(stat->start_ticks, 555u);
        EXPECT_EQ(stat->virtual_bytes, 9000u);
        EXPECT_EQ(stat->resident_pages, 12u);
        EXPECT_FALSE(stat->kernel_thread());
    }
}

TEST(ParseProcessStat, RejectsDamagedLines) {
    // In order: no text, no parentheses, too few figures, a state of two letters, a parent id that
    // is not a number, and parentheses the wrong way round.
    for (const std::string line :
         {"", "7 bash S 1", "7 (bash) S 1 2 3", "7 (bash) SS 3 7 7 0 -1 4 10 0 0 0 1 2 0 0 20 0 1 0 5 9 1",
          "7 (bash) S x 7 7 0 -1 4 10 0 0 0 1 2 0 0 20 0 1 0 5 9 1", "7 ) S ("}) {
        EXPECT_FALSE(platform::parse_process_stat(line)) << line;
    }
}

TEST(ParseProcessIo, ReadsStorageBytesOnly) {
    const auto io = platform::parse_process_io("rchar: 5\nwchar: 6\nread_bytes: 4096\nwrite_bytes: 8192\n");
    ASSERT_TRUE(io);
    // rchar and wchar also count bytes that never reach storage, so they must not be used in place
    // of these.
    EXPECT_EQ(io->read_bytes, 4096u);
    EXPECT_EQ(io->write_bytes, 8192u);
    EXPECT_FALSE(platform::parse_process_io("rchar: 5\nwchar: 6\n"));
    EXPECT_FALSE(platform::parse_process_io("read_bytes: x\nwrite_bytes: 1\n"));
}

TEST(ParseSchedstatRuntime, TakesTheFirstFigure) {
    // The largest 64-bit value must still be read. One more, in the last line of this test, must
    // be refused and not wrap to 0.
    EXPECT_EQ(platform::parse_schedstat_runtime("18446744073709551615 52 7\n"), 18446744073709551615u);
    EXPECT_EQ(platform::parse_schedstat_runtime("4200 0 1\n"), 4200u);
    EXPECT_FALSE(platform::parse_schedstat_runtime(""));
    EXPECT_FALSE(platform::parse_schedstat_runtime("-1 0 0\n"));
    EXPECT_FALSE(platform::parse_schedstat_runtime("18446744073709551616 0 0\n"));
}

TEST(ParseNewestId, TakesTheLastField) {
    EXPECT_EQ(platform::parse_newest_id("0.20 0.18 0.12 1/80 11206\n"), 11206u);
    EXPECT_EQ(platform::parse_newest_id("0.00 0.00 0.00 0/1 4294967295\n"), 4294967295u);
    // Without the last field, "1/80" comes last, and it must not pass for an id.
    EXPECT_FALSE(platform::parse_newest_id("0.20 0.18 0.12 1/80\n"));
    EXPECT_FALSE(platform::parse_newest_id("0.20 0.18 0.12 1/80 4294967296\n"));
    EXPECT_FALSE(platform::parse_newest_id(""));
}

TEST(ParseEffectiveUid, TakesTheSecondFigure) {
    // The real uid is 1000 and the effective one is 0, so taking the first figure would fail here.
    EXPECT_EQ(platform::parse_effective_uid("Name:\tx\nUid:\t1000\t0\t0\t0\n"), 0u);
    EXPECT_FALSE(platform::parse_effective_uid("Name:\tx\n"));
    EXPECT_FALSE(platform::parse_effective_uid("Uid:\t1000\n"));
}

TEST(JoinCommandLine, JoinsArgumentsWithOneBlank) {
    using namespace std::string_literals;
    // The s suffix keeps the NULs inside the literal. The last NUL only ends an argument and must
    // not leave a blank.
    EXPECT_EQ(platform::join_command_line("a\0b c\0"s), "a b c");
    // The empty argument between two NULs is kept, which gives two blanks.
    EXPECT_EQ(platform::join_command_line("a\0\0b\0"s), "a  b");
    EXPECT_EQ(platform::join_command_line("rewritten title"s), "rewritten title");
    EXPECT_EQ(platform::join_command_line(""s), "");
}

TEST(ProcessDir, ReadsAFixtureProcess) {
    const auto ids = platform::list_process_ids(kFixture);
    // Id 42 is listed although its stat cannot be read, since listing goes by folder names.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 2, 40, 41, 42, 43, 44, 45}));
    const auto dir = platform::ProcessDir::open(kFixture, 1);
    ASSERT_TRUE(dir);
    EXPECT_EQ(dir->stat()->name, "systemd");
    EXPECT_EQ(dir->exe(), "/usr/lib/systemd/systemd");
    EXPECT_EQ(dir->owner_uid(), 0u);
    EXPECT_EQ(dir->command_line(), "/sbin/init splash");
    EXPECT_EQ(dir->io()->write_bytes, 8192u);
    EXPECT_FALSE(dir->vanished());
}

TEST(ProcessDir, TellsAnUnreadableFigureFromAVanishedProcess) {
    const auto kernel_thread = platform::ProcessDir::open(kFixture, 2);
    ASSERT_TRUE(kernel_thread);
    EXPECT_TRUE(kernel_thread->stat()->kernel_thread());
    // A kernel thread has no program file, so a missing exe must not count as a vanished process.
    EXPECT_FALSE(kernel_thread->exe());
    EXPECT_FALSE(kernel_thread->vanished());

    // Opening succeeds because the folder exists. Only the missing stat shows that the process has
    // ended.
    const auto gone = platform::ProcessDir::open(kFixture, 42);
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->stat());
    EXPECT_TRUE(gone->vanished());
}

TEST(ProcessDir, ReadsThisProcess) {
    const auto dir = platform::ProcessDir::open("/", platform::own_pid());
    ASSERT_TRUE(dir);
    const auto stat = dir->stat();
    ASSERT_TRUE(stat);
    // A process that reads its own stat is running at that moment.
    EXPECT_EQ(stat->state, 'R');
    // This ties the test to the name of its own executable. The command line is checked without
    // the slash because the program may be started without a folder in front.
    EXPECT_TRUE(dir->exe()->ends_with("/platform_processes_test"));
    EXPECT_TRUE(dir->command_line()->ends_with("platform_processes_test"));
}

}  // namespace
