#include "main/boot_language.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(BootLanguage, ReadsTheLastNumberOfTheOutput) {
    const struct {
        std::string output;
        std::optional<std::string> language;
    } cases[] = {
        {"\r\nHKEY_CURRENT_USER\\Software\\tolvi\\P\r\n    Installer Language    REG_SZ    1065\r\n\r\n", "fa"},
        {"1033", "en"},
        {"1025\n", "ar"},
        {"+1065", "fa"},
        {"1164", ""},
        {"4294967295", ""},
        {"0x429", std::nullopt},
        {"4294967296", std::nullopt},
        {"-1065", std::nullopt},
        {"+", std::nullopt},
        {"++1065", std::nullopt},
        {"10 65x", std::nullopt},
        {"", std::nullopt},
        {"  \n\t ", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::installer_language(c.output), c.language) << c.output;
    }
}

TEST(BootLanguage, AsksEachMakerKeyUntilOneAnswersANumber) {
    const std::string path_a = "HKCU\\Software\\a\\Product";
    const std::string path_b = "HKCU\\Software\\b\\Product";
    const struct {
        const char* name;
        std::map<std::string, std::optional<std::string>> outputs;
        std::string language;
        std::vector<std::string> asked;
    } cases[] = {
        {"first key answers", {{path_a, "1065"}, {path_b, "1033"}}, "fa", {path_a}},
        {"unknown language ends the search", {{path_a, "1164"}, {path_b, "1033"}}, "", {path_a}},
        {"hexadecimal goes on", {{path_a, "0x429"}, {path_b, "1033"}}, "en", {path_a, path_b}},
        {"overflow goes on", {{path_a, "4294967296"}, {path_b, "1025"}}, "ar", {path_a, path_b}},
        {"empty output goes on", {{path_a, ""}, {path_b, "1025"}}, "ar", {path_a, path_b}},
        {"reg cannot start", {{path_a, std::nullopt}, {path_b, std::nullopt}}, "", {path_a, path_b}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> asked;
        const auto run = [&](const std::vector<std::string>& args) -> std::optional<std::string> {
            EXPECT_EQ(args.size(), 4u);
            EXPECT_EQ(args[0], "query");
            EXPECT_EQ(args[2], "/v");
            EXPECT_EQ(args[3], "Installer Language");
            asked.push_back(args[1]);
            return c.outputs.at(args[1]);
        };
        EXPECT_EQ(shell::boot_language({"a", "b"}, "Product", run), c.language) << c.name;
        EXPECT_EQ(asked, c.asked) << c.name;
    }
}

TEST(BootLanguage, MakerKeysArePublisherThenIdentifierPart) {
    EXPECT_EQ(shell::maker_keys("", "io.tolvi.desktop.system-monitor"), std::vector<std::string>{"tolvi"});
    EXPECT_EQ(shell::maker_keys("Maker", "io.tolvi.x"), (std::vector<std::string>{"Maker", "tolvi"}));
    EXPECT_EQ(shell::maker_keys("", "nodots"), std::vector<std::string>{});
}

TEST(BootLanguage, TheLinuxRegistryHasNoValue) {
    EXPECT_EQ(shell::boot_language({"tolvi"}, "Tolvi-system-monitor", shell::run_reg), "");
}

}  // namespace
