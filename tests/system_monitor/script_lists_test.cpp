#include "system_monitor/script_lists.hpp"

#include "platform/windows_scripts.hpp"
#include "support/path_script.hpp"
#include "system_monitor/script_json.hpp"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

TEST(WindowPids, KeepsNonNegativeIntegers) {
    const struct {
        const char* output;
        json expected;
    } cases[] = {
        {"1234", {1234}},
        {"[12,-3,4.5,56]", {12, 56}},
        {"-7", {0}},
        {"4.5", {0}},
        {"\"x\"", json::array()},
        {"{\"Id\":3}", json::array()},
        {"", json::array()},
        {"[4294967297,1e2,\"7\",null,18446744073709551615]", {1, 4294967295u}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sysmon::window_pids(sysmon::parse_script_json(c.output)), c.expected) << c.output;
    }
}

// Each command runs PowerShell with its own script; the recorded stand-in answers by the
// script's first word and logs the switches it was given.
const char* kRecordedPowershell = R"(dir=$(dirname "$0")
printf '%s|' "$@" >> "$dir/args.log"
echo >> "$dir/args.log"
case "$*" in
  *Get-Service*) cat "$dir/services.out" ;;
  *Win32_StartupCommand*) cat "$dir/startup.out" ;;
  *MainWindowHandle*) cat "$dir/windows.out" ;;
esac)";

// One line of the recorded stand-in's log: each argument followed by "|".
std::string logged(std::span<const std::string_view> script) {
    std::string line;
    for (const std::string_view argument : script) {
        line += std::string(argument) + "|";
    }
    return line + "\n";
}

TEST(ScriptLists, AnswerWhatTheScriptsPrint) {
    const test_support::PathScript powershell("powershell", kRecordedPowershell);
    powershell.write("services.out",
                     "[{\"Name\":\"svc\",\"DisplayName\":\"سرویس نمونه\",\"Status\":\"Running\","
                     "\"StartType\":\"Automatic\"},{\"Name\":\"b\",\"DisplayName\":null,\"Status\":\"Stopped\","
                     "\"StartType\":\"Manual\"}]");
    powershell.write("startup.out",
                     "{\"Name\":\"Sync\",\"Command\":\"sync %U\",\"Location\":\"/etc/xdg/autostart\","
                     "\"User\":null}\r\n");
    powershell.write("windows.out", "[12,-3,4.5,56]");

    const auto services = sysmon::sysmon_services();
    ASSERT_TRUE(services);
    EXPECT_EQ(services->dump(), R"({"services":[{"DisplayName":"سرویس نمونه","Name":"svc","StartType":"Automatic",)"
                                R"("Status":"Running"},{"DisplayName":null,"Name":"b","StartType":"Manual",)"
                                R"("Status":"Stopped"}]})");
    const auto startup = sysmon::sysmon_startup();
    ASSERT_TRUE(startup);
    EXPECT_EQ(
        *startup,
        (json{{"startup",
               {{"Command", "sync %U"}, {"Location", "/etc/xdg/autostart"}, {"Name", "Sync"}, {"User", nullptr}}}}));
    const auto windows = sysmon::sysmon_app_windows();
    ASSERT_TRUE(windows);
    EXPECT_EQ(*windows, (json{{"pids", {12, 56}}}));

    EXPECT_EQ(powershell.read("args.log"), logged(platform::kServicesScript) + logged(platform::kStartupScript) +
                                               logged(platform::kAppWindowsScript));
}

TEST(ScriptLists, EmptyOrBrokenOutputGivesEmptyLists) {
    for (const char* output : {"", "\n", "not json", "[1,"}) {
        const test_support::PathScript powershell("powershell", kRecordedPowershell);
        for (const char* name : {"services.out", "startup.out", "windows.out"}) {
            powershell.write(name, output);
        }
        EXPECT_EQ(*sysmon::sysmon_services(), (json{{"services", json::array()}})) << output;
        EXPECT_EQ(*sysmon::sysmon_startup(), (json{{"startup", json::array()}})) << output;
        EXPECT_EQ(*sysmon::sysmon_app_windows(), (json{{"pids", json::array()}})) << output;
    }
}

}  // namespace
