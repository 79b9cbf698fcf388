#include "quarn/installed_programs.hpp"

#include <gtest/gtest.h>

#include "platform/windows_scripts.hpp"
#include "support/path_script.hpp"

namespace {

using nlohmann::json;

TEST(ParseInstalledPrograms, TakesAnArrayOrOneObjectAndNothingElse) {
    const json chess{{"icon", ""}, {"key", "chess"}, {"location", "C:\\Chess"}, {"name", "Chess"}, {"version", "1"}};
    const struct {
        std::string output;
        json programs;
    } cases[] = {
        {chess.dump(), json::array({chess})},
        {"\xEF\xBB\xBF\xEF\xBB\xBF  [" + chess.dump() + "," + chess.dump() + "]\r\n", json::array({chess, chess})},
        {"[]", json::array()},
        {"null", json::array()},
        {"", json::array()},
        {"\"text\"", json::array()},
        {"[1,\"x\"]", json::array({1, "x"})},
        {"{broken", json::array()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quarn::parse_installed_programs(c.output), c.programs) << c.output;
    }
}

TEST(FillInstallLocation, TakesTheFolderOfTheIconsProgram) {
    const struct {
        json program;
        json location;  // null: the program passes unchanged
    } cases[] = {
        {{{"icon", "\"C:\\P\\Tolvi\\app.exe\",0"}, {"location", ""}}, "C:\\P\\Tolvi"},
        {{{"icon", "C:\\P\\Tolvi\\app.exe"}}, "C:\\P\\Tolvi"},
        {{{"icon", "/opt/tolvi/bin/app"}, {"location", ""}}, "/opt/tolvi/bin"},
        {{{"icon", "C:\\app.exe"}, {"location", ""}}, "C:\\"},
        {{{"icon", "app.exe,1"}, {"location", ""}}, ""},
        {{{"icon", "C:\\"}, {"location", ""}}, nullptr},
        {{{"icon", "\"\""}, {"location", ""}}, nullptr},
        {{{"icon", "C:\\x\\y.exe"}, {"location", "D:\\kept"}}, nullptr},
        {{{"icon", 5}, {"location", ""}}, nullptr},
    };
    for (const auto& c : cases) {
        const json filled = quarn::fill_install_location(c.program);
        if (c.location.is_null()) {
            EXPECT_EQ(filled, c.program) << c.program;
        } else {
            EXPECT_EQ(filled["location"], c.location) << c.program;
        }
    }
    EXPECT_EQ(quarn::fill_install_location(json::array({1})), json::array({1}));
}

TEST(InstalledProgramsJob, RunsTheUninstallKeysScriptAndNeverFails) {
    test_support::PathScript powershell(
        "powershell",
        "[ \"$*\" = \"$(cat \"$(dirname \"$0\")/arguments\")\" ] || exit 1\ncat \"$(dirname \"$0\")/output\"");
    std::string arguments;
    for (const std::string_view argument : platform::kInstalledProgramsScript) {
        arguments += (arguments.empty() ? "" : " ") + std::string(argument);
    }
    powershell.write("arguments", arguments);
    powershell.write("output",
                     "{\"key\":\"k\",\"name\":\"Tolvi Chess\",\"version\":\"2\",\"location\":\"\","
                     "\"icon\":\"C:\\\\T\\\\chess.exe\"}\n");
    EXPECT_EQ(quarn::installed_programs_job(), json::array({{{"icon", "C:\\T\\chess.exe"},
                                                             {"key", "k"},
                                                             {"location", "C:\\T"},
                                                             {"name", "Tolvi Chess"},
                                                             {"version", "2"}}}));
    powershell.write("output", "not json");
    EXPECT_EQ(quarn::installed_programs_job(), json::array());
}

}  // namespace
