/*
 * Checks the Linux answers to Windows installer commands: msiexec, "cmd /C start" and the script
 * that lists installed programs. Small shell scripts play the outside programs, so exit codes and
 * output are known beforehand.
 */
#include "platform/linux/installer_stand_ins.hpp"
#include "platform/linux/cmd_start_stand_in.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/path_script.hpp"

namespace {

TEST(MsiexecStandIn, AnswersThatAWindowsPackageCannotInstallHere) {
    // Only a well-formed /i request gets 1633, the code for an unsupported platform. Other
    // switches or no arguments get 1639, the code for a bad command line.
    EXPECT_EQ(platform::msiexec_stand_in({"/i", "/t/x.msi", "/qn"}).exit_code, 1633);
    EXPECT_EQ(platform::msiexec_stand_in({"/x", "/t/x.msi", "/qn"}).exit_code, 1639);
    EXPECT_EQ(platform::msiexec_stand_in({}).exit_code, 1639);
}

TEST(CmdStandIn, StartWaitRunsTheProgramWithItsSwitchesAndAnswersItsCode) {
    // The script logs its arguments beside itself and exits with 7, so both the switches and the
    // code can be followed through.
    test_support::PathScript installer("setup.sh", "echo \"$@\" > \"$(dirname \"$0\")/argv\"; exit 7");
    const std::string program = installer.folder() + "/setup.sh";
    const auto ran = platform::cmd_stand_in({"/C", "start", "", "/wait", program, "/S"});
    EXPECT_EQ(ran.exit_code, 7);
    EXPECT_EQ(installer.read("argv"), "/S\n");
    // Through start, msiexec must give the same answer as when it is called directly.
    EXPECT_EQ(platform::cmd_stand_in({"/C", "start", "", "/wait", "msiexec", "/i", "/t/x.msi", "/qn"}).exit_code, 1633);
    EXPECT_EQ(platform::cmd_stand_in({"/C", "start", "", "/wait"}).exit_code, 1);
    // Only an empty window title is accepted, so this program is not started.
    EXPECT_EQ(platform::cmd_stand_in({"/C", "start", "x", "/wait", program}).exit_code, 1);
}

TEST(InstalledProgramsStandIn, ListsTheFamilysInstalledPackagesAsTheScriptPrintsThem) {
    // The command substitution drops the final newline, so the last record arrives without one.
    test_support::PathScript dpkg("dpkg-query", "printf '%s' \"$(cat \"$(dirname \"$0\")/list\")\"");
    // Only the first and last records belong in the result: "other" has a different maintainer,
    // and "rc" marks a package that was removed with its configuration left behind.
    dpkg.write("list",
               "ii \ttolvi-chess\t1.2\tTolvi Games <a@b>\tChess\n"
               "ii \tother\t3\tSomeone <c@d>\tOther\n"
               "rc \ttolvi-old\t1\tTolvi <e@f>\tOld\n"
               "ii \tnotes\t2\tتولوی <g@h>\tNotes\n");
    const auto ran = platform::run_installed_programs_script();
    EXPECT_EQ(ran.exit_code, 0);
    EXPECT_EQ(nlohmann::json::parse(ran.out),
              nlohmann::json::parse(R"([{"key":"tolvi-chess","name":"Chess","version":"1.2","location":"","icon":""},
                                        {"key":"notes","name":"Notes","version":"2","location":"","icon":""}])"));
    // Comparing parsed JSON ignores the order of keys, so the start of the raw text is checked
    // too.
    EXPECT_TRUE(ran.out.starts_with(R"([{"key":"tolvi-chess","name")"));
}

}  // namespace
