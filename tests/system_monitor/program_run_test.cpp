#include "system_monitor/program_run.hpp"

#include "support/path_script.hpp"

#include <gtest/gtest.h>

namespace {

TEST(SysmonRun, BlankTextIsEmpty) {
    for (const char* text : {"", "   ", "\t\u00a0\n"}) {
        EXPECT_EQ(sysmon::sysmon_run(text), std::unexpected(std::string("empty"))) << text;
    }
}

TEST(SysmonRun, PassesTheTrimmedTextAsOneArgument) {
    const test_support::PathScript cmd("cmd", "printf '%s|' \"$@\" > \"$(dirname \"$0\")/args\"");
    EXPECT_EQ(sysmon::sysmon_run("  /opt/my tools/run me  "), nullptr);
    EXPECT_EQ(cmd.read("args"), "/c|start||/opt/my tools/run me|");
}

}  // namespace
