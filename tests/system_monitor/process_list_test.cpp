/*
 * Checks the process list from single fields up to the whole answer. The first tests take display
 * names, status words and single records; a larger one holds the text writer against the record
 * trees it must match byte for byte. The fixture tests then ask process_list for a fixture /proc,
 * where changed files and a clock moved by hand give known differences. Each such call reads the
 * files again, so its figures cover the time since the reading before it. The last test looks for
 * its own process in the real /proc.
 */
#include "system_monitor/process_list.hpp"

#include "base/json_text.hpp"
#include "machine_fixture.hpp"
#include "platform/process_owners.hpp"
#include "support/fixture_tree.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using nlohmann::json;

// The answer as the page reads it.
std::expected<json, std::string> list_of(sysmon::MachineState& state) {
    auto list = sysmon::process_list(state);
    if (!list) {
        return list;
    }
    return json::parse(base::to_json_text(*list));
}

// Gives a null JSON value when no record has the pid, so a caller that is not sure of the process
// has to check before it reads fields.
json find_process(const json& list, std::uint32_t pid) {
    for (const auto& record : list["processes"]) {
        if (record["pid"] == pid) {
            return record;
        }
    }
    return nullptr;
}

TEST(DisplayName, ExecutableNameReplacesACutShortName) {
    struct Case {
        std::string name;
        std::optional<std::string> exe;
        std::string shown;
    };
    // Linux cuts the short name to 15 bytes. A name of at least 15 bytes that begins the
    // executable's file name, byte for byte and case included, gives way to that file name;
    // very-long-proc has 14 and stays. Bytes that are not UTF-8 are compared as they are and turn
    // into U+FFFD only in the result.
    const Case cases[] = {
        {"very-long-proce", "/opt/very-long-process-name", "very-long-process-name"},
        {"very-long-proc", "/opt/very-long-process-name", "very-long-proc"},
        {"Very-long-proce", "/opt/very-long-process-name", "Very-long-proce"},
        {"very-long-proce", std::nullopt, "very-long-proce"},
        {"very-long-proce", "/opt/", "very-long-proce"},
        {"very-long-proce\xff",
         "/opt/very-long-proce\xff"
         "x",
         "very-long-proce\xEF\xBF\xBD"
         "x"},
        // Cut inside a two-byte letter: the bytes match the executable's name.
        {"aaaaaaaaaaaaaa\xC3", "/usr/bin/aaaaaaaaaaaaaa\xC3\xB1-tail", "aaaaaaaaaaaaaa\xC3\xB1-tail"},
        // 14 bytes stay, however long their text form is.
        {"abcdefghijklm\xff", "/usr/bin/abcdefghijklm\xff-long", "abcdefghijklm\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sysmon::display_name(c.name, c.exe), c.shown) << c.name;
    }
}

TEST(StatusWord, KernelStatesMapToWords) {
    // Case matters: T is stopped and t is other, while X and x are both dead.
    const std::pair<char, std::string_view> cases[] = {
        {'R', "running"}, {'S', "sleeping"}, {'I', "sleeping"}, {'T', "stopped"}, {'Z', "zombie"}, {'X', "dead"},
        {'x', "dead"},    {'t', "other"},    {'D', "other"},    {'W', "other"},   {'K', "other"},  {'P', "other"},
    };
    for (const auto& [state, word] : cases) {
        EXPECT_EQ(sysmon::status_word(state), word) << state;
    }
}

TEST(ProcessRecord, SharesCountersAndOwner) {
    sysmon::ProcessEntry entry;
    entry.pid = 9;
    entry.name = "busy";
    entry.state = 'R';
    entry.cpu_percent = 100.0f;
    entry.uid = 1000;
    // The record gives differences: 800 - 500 = 300 bytes read. The write counter fell from 10 to
    // 5, and an unsigned subtraction would wrap to a huge figure, so written has to be 0.
    entry.io_previous = {500, 10};
    entry.io_current = {800, 5};
    std::function<std::optional<std::string>(std::uint32_t)> lookup = [](std::uint32_t uid) {
        return uid == 1000 ? std::optional<std::string>("alice") : std::nullopt;
    };
    sysmon::AccountNames accounts(lookup);
    // The last argument is the number of CPUs: 100 % of one CPU out of 8 is 12.5 % of the machine.
    const json record = sysmon::process_record(entry, accounts, 8.0f);
    EXPECT_EQ(record, json::parse(R"J({"cmd":"","cpu":12.5,"exe":null,"mem":0,"name":"busy","pid":9,"ppid":null,
        "read":300,"run":0,"start":0,"status":"running","user":"alice","vmem":0,"written":0})J"));

    entry.uid = 7;
    // JSON has no infinity, so the share becomes null, as does the user of a uid without an
    // account.
    entry.cpu_percent = std::numeric_limits<float>::infinity();
    const json unknown = sysmon::process_record(entry, accounts, 1.0f);
    EXPECT_TRUE(unknown["user"].is_null());
    EXPECT_TRUE(unknown["cpu"].is_null());
}

class ProcessListTest : public ::testing::Test {
protected:
    test_support::FixtureTree tree{"proc-basic"};
    MachineFixture fixture;
    // Built from tree and fixture, so it has to be declared after both.
    std::shared_ptr<sysmon::MachineState> state = fixture.build(tree.root());
};

// The records are written straight to text; the text must stay byte for byte the dump of the
// records' trees, whatever the system hands over.
TEST(ProcessRecordsText, SameBytesAsTheDumpedTrees) {
    // Each text serves as name and command line, and some as part of the path or as account name.
    // They cover escapes, control characters and broken UTF-8; the explicit length 12 keeps the
    // NUL inside its string.
    const std::string hostile[] = {
        "",
        "plain",
        "quote \" and backslash \\ and slash /",
        "controls \x01\x08\x09\x0a\x0c\x0d\x1f\x7f end",
        std::string("nul \0 inside", 12),
        "invalid \xff\xfe and cut \xC3",
        "overlong \xC0\xAF surrogate \xED\xA0\x80",
        "non-ASCII \xC5\x9D \xE4\xB8\xAD \xF0\x9F\x98\x80 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85",
        "very-long-proce",
    };
    // Negative zero, very small and very large figures test the number format; the infinities and
    // NaN have no JSON number at all.
    const float figures[] = {0.0f,
                             -0.0f,
                             50.0f,
                             0.1f,
                             1e-7f,
                             123456.789f,
                             3.4e38f,
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
    sysmon::ProcessTable table;
    table.processes_per_reader = 3;  // so that the pool writes too
    // Counts entries across both loops, 9 texts by 10 figures. The different divisors below mix
    // missing and present fields in changing combinations.
    std::size_t i = 0;
    for (const auto& text : hostile) {
        for (const float figure : figures) {
            sysmon::ProcessEntry entry;
            entry.pid = static_cast<std::uint32_t>(i + 1);
            entry.ppid = static_cast<std::uint32_t>(i % 3);
            entry.name = text;
            entry.cmd = text;
            // A quarter of the entries have no executable. A path that ends in the text itself, or
            // in a longer name beginning with very-long-proce, also takes the writer through the
            // choice of display name.
            if (i % 4 != 0) {
                entry.exe = i % 4 == 1 ? "/opt/" + text : "/opt/very-long-process-name\xff";
            }
            entry.state = "RSIDTZXxtW?"[i % 11];
            entry.cpu_percent = figure;
            if (i % 5 != 0) {
                entry.uid = static_cast<std::uint32_t>(i % 5);
            }
            entry.mem = i % 2 == 0 ? std::numeric_limits<std::uint64_t>::max() : i * 4096;
            entry.vmem = i * 1234567;
            entry.start = 1700000000 + i;
            entry.run = i;
            // The previous write counter is at its maximum, so the written figure would wrap if it
            // were not held at 0; reads grow by i * 5.
            entry.io_previous = {i * 10, std::numeric_limits<std::uint64_t>::max()};
            entry.io_current = {i * 15, i};
            table.entries.push_back(std::move(entry));
            ++i;
        }
    }
    const std::function<std::optional<std::string>(std::uint32_t)> lookup =
        [&hostile](std::uint32_t uid) -> std::optional<std::string> {
        // Uids run from 1 to 4 here. 4 has no account, and 1 to 3 take the texts with quotes,
        // control characters and a NUL.
        if (uid == 4) {
            return std::nullopt;
        }
        return hostile[uid + 1];
    };
    // Dividing by 3 gives shares without a short decimal form, where two ways of writing numbers
    // would differ first.
    for (const float cpus : {1.0f, 3.0f, 16.0f}) {
        sysmon::AccountNames tree_names(lookup);
        json trees = json::array();
        for (const auto& entry : table.entries) {
            trees.push_back(sysmon::process_record(entry, tree_names, cpus));
        }
        // The text side gets its own AccountNames, so it cannot lean on lookups made for the
        // trees.
        sysmon::AccountNames text_names(lookup);
        EXPECT_EQ(sysmon::process_records_text(table, text_names, cpus), base::to_json_text(trees)) << cpus;
    }
    sysmon::ProcessTable empty;
    sysmon::AccountNames names(lookup);
    EXPECT_EQ(sysmon::process_records_text(empty, names, 1.0f), "[]");
}

TEST_F(ProcessListTest, AnswersEveryProcessAndTheShellsOwnId) {
    const auto list = list_of(*state);
    ASSERT_TRUE(list) << list.error();
    EXPECT_EQ((*list)["self"], 40);
    EXPECT_EQ((*list)["processes"].size(), 7u);
    const json init = find_process(*list, 1);
    EXPECT_EQ(init["user"], "root");
    EXPECT_TRUE(init["ppid"].is_null());
    EXPECT_EQ(init["name"], "systemd");
    // The short name is cut at 15 bytes, so the full one has to come from the executable.
    EXPECT_EQ(find_process(*list, 43)["name"], "very-long-process-name");
    EXPECT_EQ(find_process(*list, 40)["user"], "alice");
    EXPECT_TRUE(find_process(*list, 44)["user"].is_null());
    EXPECT_EQ(find_process(*list, 41)["status"], "zombie");
    const json kernel_thread = find_process(*list, 45);
    EXPECT_EQ(kernel_thread["ppid"], 2);
    EXPECT_EQ(kernel_thread["cmd"], "");
    EXPECT_TRUE(kernel_thread["exe"].is_null());
}

TEST_F(ProcessListTest, ReadAndWrittenCoverTheTimeSinceThePreviousRefresh) {
    // Construction refreshed twice; the fixture's counters have not moved since.
    auto list = list_of(*state);
    EXPECT_EQ(find_process(*list, 1)["read"], 0);
    // The read counter goes from 4096 to 4196, and only the 100 bytes since the previous call may
    // show.
    tree.write("proc/1/io", test_support::io_text(4096 + 100, 10));
    list = list_of(*state);
    EXPECT_EQ(find_process(*list, 1)["read"], 100);
    EXPECT_EQ(find_process(*list, 1)["written"], 0);
}

TEST_F(ProcessListTest, CpuShareOfTheWholeMachine) {
    // CPU time goes from 15 to 115 ticks while the clock moves one second. That is 100 % of one
    // CPU, and half of that for two.
    tree.write("proc/40/stat", test_support::stat_line(40, "a) (b", 'R', 1, 15 + 100, 500));
    fixture.now += std::chrono::seconds(1);
    const auto list = list_of(*state);
    // One CPU fully busy on a machine with two.
    EXPECT_EQ(find_process(*list, 40)["cpu"], 50.0);
}

TEST_F(ProcessListTest, BrokenLockAnswersBusy) {
    try {
        auto machine = state->guarded.lock();
        // Thrown while machine still holds the lock, so unwinding releases it by way of an
        // exception and marks the state broken.
        throw std::runtime_error("failed while holding the lock");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(list_of(*state), std::unexpected(std::string("busy")));
    // Asked twice because the first refusal must not clear the mark.
    EXPECT_EQ(list_of(*state), std::unexpected(std::string("busy")));
}

TEST(ProcessListOnThisMachine, FindsThisProcess) {
    const auto state = sysmon::build_machine_state();
    const auto list = list_of(*state);
    ASSERT_TRUE(list);
    const auto self = (*list)["self"].get<std::uint32_t>();
    EXPECT_EQ(self, static_cast<std::uint32_t>(::getpid()));
    const json record = find_process(*list, self);
    ASSERT_FALSE(record.is_null());
    EXPECT_EQ(record["user"], *platform::account_name(::geteuid()));
    // This and the next line hold the test program's file name, so they have to change with it.
    EXPECT_NE(record["cmd"].get<std::string>().find("system_monitor_process_list_test"), std::string::npos);
    EXPECT_TRUE(record["exe"].get<std::string>().ends_with("/system_monitor_process_list_test"));
    EXPECT_EQ(record["ppid"], static_cast<std::uint32_t>(::getppid()));
    EXPECT_GT(record["mem"].get<std::uint64_t>(), 0u);
}

}  // namespace
