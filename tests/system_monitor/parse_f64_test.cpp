/*
 * Checks which texts parse_f64 reads as a number, with white space around them or not, and which
 * give no value.
 */
#include "system_monitor/parse_f64.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ParseF64, NumbersWithWhiteSpaceAround) {
    // Figures beyond the range of a double still count as numbers: 1e400 gives infinity and 1e-400
    // gives 0.
    const std::pair<std::string, double> cases[] = {
        {" 42.5 ", 42.5},
        {"\u00A042.5\u00A0", 42.5},
        {"\u3000\t7\u2029", 7},
        {"1e3", 1000},
        {"-.5", -0.5},
        {"+7", 7},
        {"1.", 1},
        {"2.5E-3", 0.0025},
        {"0.1", 0.1},
        {"1e400", std::numeric_limits<double>::infinity()},
        {"-1e400", -std::numeric_limits<double>::infinity()},
        {"1e-400", 0},
        {"INF", std::numeric_limits<double>::infinity()},
        {"-Infinity", -std::numeric_limits<double>::infinity()},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(sysmon::parse_f64(text), value) << text;
    }
    // NaN is unequal to itself, so the table's comparison cannot hold it and isnan has to.
    for (const std::string text : {"NaN", "nan", "-NAN"}) {
        const auto value = sysmon::parse_f64(text);
        ASSERT_TRUE(value) << text;
        EXPECT_TRUE(std::isnan(*value)) << text;
    }
}

TEST(ParseF64, AnythingElseGivesNothing) {
    // U+200B has no width but does not count as white space, unlike U+00A0 in the table above.
    for (const std::string text : {".", "", " ", "42.5 %", "[N/A]", "1,5", "1 2", "0x10", "nan(1)", "e5", "1e", "1e+",
                                   "+-1", "++1", "infinit", "1.5.2", "\xff\x31", "\u200B1"}) {
        EXPECT_FALSE(sysmon::parse_f64(text)) << text;
    }
}

}  // namespace
