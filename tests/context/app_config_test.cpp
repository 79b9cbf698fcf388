/*
 * Checks the fixed product facts, the addresses set at build time, and the parsing of version
 * texts.
 */
#include "context/app_config.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

using context::parse_semver;
using context::SemVer;

TEST(AppConfig, ProductFacts) {
    EXPECT_EQ(context::kProductName, "Tolvi-system-monitor");
    // The ending checked below takes 29 of these characters, so two come before it.
    EXPECT_EQ(context::kIdentifier.size(), 31u);
    EXPECT_EQ(context::kMakerKey, "tolvi");
    EXPECT_TRUE(context::kIdentifier.ends_with(".tolvi.desktop.system-monitor"));
    EXPECT_EQ(context::kProductInfo.description, "Tolvi desktop standalone \xE2\x80\x94 system-monitor");
    // size() counts bytes: the dash takes three, so 41 characters make 43.
    EXPECT_EQ(context::kProductInfo.description.size(), 43u);
    EXPECT_EQ(context::kProductInfo.name, context::kProductName);
    EXPECT_EQ(context::kProductInfo.package_name, "tolvi_system_monitor");
    // The extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(context::kProductInfo.version, (SemVer{1, 0, 0, {}, {}}));
}

TEST(AppConfig, BuildSettingsAgree) {
    // The built-in panel address lies on the panel origin, and both origins under the maker's domain.
    EXPECT_TRUE(context::panel_start_url().starts_with(TL_PANEL_ORIGIN "/"));
    for (std::string_view origin : {std::string_view(TL_PANEL_ORIGIN), context::second_origin()}) {
        EXPECT_TRUE(origin.starts_with("https://")) << origin;
    }
    EXPECT_FALSE(context::maker_domain().empty());
}

TEST(AppConfig, SemVerParsing) {
    struct Row {
        std::string_view text;
        std::optional<SemVer> expected;
    };
    // Exactly three numbers without leading zeros are required, and a dash or plus must be
    // followed by something. 18446744073709551616 is 2 to the 64th, one more than an unsigned
    // 64-bit number holds, and is refused rather than wrapped.
    const Row rows[] = {
        {"1.0.0", SemVer{1, 0, 0, {}, {}}},
        {"10.20.30", SemVer{10, 20, 30, {}, {}}},
        {"1.2.3-beta.1+build.7", SemVer{1, 2, 3, "beta.1", "build.7"}},
        {"1.2.3+sha", SemVer{1, 2, 3, {}, "sha"}},
        {"1.0", std::nullopt},
        {"01.0.0", std::nullopt},
        {"1.0.0-", std::nullopt},
        {"1.0.0+", std::nullopt},
        {"1.0.0-a..b", std::nullopt},
        {"1.0.0 ", std::nullopt},
        {"v1.0.0", std::nullopt},
        {"1.0.0.8", std::nullopt},
        {"18446744073709551616.0.0", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(parse_semver(row.text), row.expected) << row.text;
    }
}

}  // namespace
