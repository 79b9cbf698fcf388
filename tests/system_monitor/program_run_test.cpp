#include "system_monitor/program_run.hpp"

#include "support/path_script.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace {

TEST(SysmonRun, BlankTextIsEmpty) {
    for (const char* text : {"", "   ", "\t\u00a0\n"}) {
        EXPECT_EQ(sysmon::sysmon_run(text), std::unexpected(std::string("empty"))) << text;
    }
}

// What the started script wrote, once it has: the command does not wait for it.
std::string written_by_script(const test_support::PathScript& script, const std::string& name) {
    std::string text;
    for (int i = 0; i < 500 && text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        text = script.read(name);
    }
    return text;
}

// The script's line that writes its output whole, under the name given.
std::string write_whole(const std::string& what, const std::string& name) {
    return what + " > \"$(dirname \"$0\")/" + name + ".tmp\"; mv \"$(dirname \"$0\")/" + name +
           ".tmp\" \"$(dirname \"$0\")/" + name + "\"";
}

TEST(SysmonRun, PassesTheTrimmedTextAsOneArgument) {
    const test_support::PathScript cmd("cmd", write_whole("printf '%s|' \"$@\"", "args"));
    EXPECT_EQ(sysmon::sysmon_run("  /opt/my tools/run me  "), nullptr);
    EXPECT_EQ(written_by_script(cmd, "args"), "/c|start||/opt/my tools/run me|");
}

TEST(SysmonRun, DoesNotWaitForTheStartedProgram) {
    const test_support::PathScript cmd("cmd", write_whole("echo $$", "pid") + "; exec sleep 30");
    EXPECT_EQ(sysmon::sysmon_run("anything"), nullptr);
    const std::string pid = written_by_script(cmd, "pid");
    ASSERT_FALSE(pid.empty());
    const pid_t started = std::stoi(pid);
    // Still running: the command answered without waiting for it.
    EXPECT_EQ(::kill(started, SIGKILL), 0);
}

TEST(SysmonRun, TellsWhyTheProgramCouldNotStart) {
    const test_support::PathScript folder("unrelated", "");
    const std::string unstartable = folder.folder() + "/not a program";
    folder.write("not a program",
                 "\x7f"
                 "ELF but not really");
    std::filesystem::permissions(unstartable, std::filesystem::perms::owner_all);
    EXPECT_EQ(sysmon::sysmon_run(unstartable), std::unexpected(std::string("Exec format error (os error 8)")));
    EXPECT_EQ(sysmon::sysmon_run(std::string(10 * 1024 * 1024, 'x')),
              std::unexpected(std::string("Argument list too long (os error 7)")));
}

}  // namespace
