#include "platform/linux/windows_stand_ins.hpp"

#include "platform/windows_scripts.hpp"

#include <gtest/gtest.h>

#include <span>

namespace {

constexpr std::string_view kNotRecognized = "The term is not recognized";

// The stand-in knows each script by the same constant that its caller runs, switches and all;
// a list our code does not build answers as PowerShell answers an unknown command.
TEST(PowerShellStandIn, KnowsEachScriptByItsWholeArgumentList) {
    const platform::StandIn powershell = platform::windows_stand_in(platform::kPowerShell);
    ASSERT_NE(powershell, nullptr);
    const struct {
        const char* script;
        std::span<const std::string_view> arguments;
    } scripts[] = {
        {"services", platform::kServicesScript},
        {"startup", platform::kStartupScript},
        {"app windows", platform::kAppWindowsScript},
        {"gpu counters", platform::kGpuCountersScript},
        {"installed programs", platform::kInstalledProgramsScript},
    };
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.script);
        auto arguments = platform::script_arguments(script.arguments);
        EXPECT_EQ(powershell(arguments, {}).err.find(kNotRecognized), std::string::npos);

        auto more = arguments;
        more.insert(more.begin(), "-NoLogo");
        auto fewer = arguments;
        fewer.erase(fewer.begin());
        auto other_text = arguments;
        other_text.back() += " ";
        for (const auto& unknown : {more, fewer, other_text}) {
            const auto answer = powershell(unknown, {});
            EXPECT_EQ(answer.exit_code, 1);
            EXPECT_TRUE(answer.err.starts_with(kNotRecognized)) << answer.err;
        }
    }
}

}  // namespace
