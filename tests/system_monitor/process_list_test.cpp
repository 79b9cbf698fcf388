#include "system_monitor/process_list.hpp"

#include "machine_fixture.hpp"
#include "platform/process_owners.hpp"
#include "support/fixture_tree.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using nlohmann::json;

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
    entry.io_previous = {500, 10};
    entry.io_current = {800, 5};
    std::function<std::optional<std::string>(std::uint32_t)> lookup = [](std::uint32_t uid) {
        return uid == 1000 ? std::optional<std::string>("alice") : std::nullopt;
    };
    sysmon::AccountNames accounts(lookup);
    const json record = sysmon::process_record(entry, accounts, 8.0f);
    EXPECT_EQ(record, json::parse(R"J({"cmd":"","cpu":12.5,"exe":null,"mem":0,"name":"busy","pid":9,"ppid":null,
        "read":300,"run":0,"start":0,"status":"running","user":"alice","vmem":0,"written":0})J"));

    entry.uid = 7;
    entry.cpu_percent = std::numeric_limits<float>::infinity();
    const json unknown = sysmon::process_record(entry, accounts, 1.0f);
    EXPECT_TRUE(unknown["user"].is_null());
    EXPECT_TRUE(unknown["cpu"].is_null());
}

class ProcessListTest : public ::testing::Test {
protected:
    test_support::FixtureTree tree{"proc-basic"};
    MachineFixture fixture;
    std::shared_ptr<sysmon::MachineState> state = fixture.build(tree.root());
};

TEST_F(ProcessListTest, AnswersEveryProcessAndTheShellsOwnId) {
    const auto list = sysmon::process_list(*state);
    ASSERT_TRUE(list) << list.error();
    EXPECT_EQ((*list)["self"], 40);
    EXPECT_EQ((*list)["processes"].size(), 7u);
    const json init = find_process(*list, 1);
    EXPECT_EQ(init["user"], "root");
    EXPECT_TRUE(init["ppid"].is_null());
    EXPECT_EQ(init["name"], "systemd");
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
    auto list = sysmon::process_list(*state);
    EXPECT_EQ(find_process(*list, 1)["read"], 0);
    tree.write("proc/1/io", test_support::io_text(4096 + 100, 10));
    list = sysmon::process_list(*state);
    EXPECT_EQ(find_process(*list, 1)["read"], 100);
    EXPECT_EQ(find_process(*list, 1)["written"], 0);
}

TEST_F(ProcessListTest, CpuShareOfTheWholeMachine) {
    tree.write("proc/40/stat", test_support::stat_line(40, "a) (b", 'R', 1, 15 + 100, 500));
    fixture.now += std::chrono::seconds(1);
    const auto list = sysmon::process_list(*state);
    // One CPU fully busy on a machine with two.
    EXPECT_EQ(find_process(*list, 40)["cpu"], 50.0);
}

TEST_F(ProcessListTest, BrokenLockAnswersBusy) {
    try {
        auto machine = state->guarded.lock();
        throw std::runtime_error("failed while holding the lock");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(sysmon::process_list(*state), std::unexpected(std::string("busy")));
    EXPECT_EQ(sysmon::process_list(*state), std::unexpected(std::string("busy")));
}

TEST(ProcessListOnThisMachine, FindsThisProcess) {
    const auto state = sysmon::build_machine_state();
    const auto list = sysmon::process_list(*state);
    ASSERT_TRUE(list);
    const auto self = (*list)["self"].get<std::uint32_t>();
    EXPECT_EQ(self, static_cast<std::uint32_t>(::getpid()));
    const json record = find_process(*list, self);
    ASSERT_FALSE(record.is_null());
    EXPECT_EQ(record["user"], *platform::account_name(::geteuid()));
    EXPECT_NE(record["cmd"].get<std::string>().find("system_monitor_process_list_test"), std::string::npos);
    EXPECT_TRUE(record["exe"].get<std::string>().ends_with("/system_monitor_process_list_test"));
    EXPECT_EQ(record["ppid"], static_cast<std::uint32_t>(::getppid()));
    EXPECT_GT(record["mem"].get<std::uint64_t>(), 0u);
}

}  // namespace
