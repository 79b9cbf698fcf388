#include "quarn/installer_name.hpp"

#include <gtest/gtest.h>

namespace {

TEST(CheckInstallerName, KeepsTheLastPartsSafeCharactersAndAKnownEnding) {
    const std::string long_stem(124, 'a');
    const struct {
        std::string name;
        std::string answer;  // the cleaned name or the error text
    } cases[] = {
        {"../Setup 1.0.EXE", "Setup1.0.EXE"},
        {"C:\\Users\\x\\tool.msi", "tool.msi"},
        {"x.AppImage", "x.AppImage"},
        {"tool.deb", "tool.deb"},
        {".deb", "unsupported installer kind"},
        {"..setup.exe..", "setup.exe"},
        {"سلام-app_1.exe", "-app_1.exe"},
        {"setup", "unsupported installer kind"},
        {"setup.exe.txt", "unsupported installer kind"},
        {"...", "bad installer name"},
        {"folder/", "bad installer name"},
        {"", "bad installer name"},
        {long_stem + ".exe", long_stem + ".exe"},
        {long_stem + "a.exe", "bad installer name"},
        {"../../" + long_stem + " .exe", long_stem + ".exe"},
    };
    for (const auto& c : cases) {
        const auto cleaned = quarn::check_installer_name(c.name);
        EXPECT_EQ(cleaned ? *cleaned : cleaned.error(), c.answer) << c.name;
    }
}

}  // namespace
