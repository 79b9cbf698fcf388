/*
 * Checks that JSON values become compact text even when they hold bytes or numbers that JSON
 * cannot carry.
 */
#include "base/json_text.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace {

TEST(JsonText, CompactSortedAndSafe) {
    nlohmann::json value = {{"b", 1},
                            {"a", "x\xFFy"},
                            {"n", std::numeric_limits<double>::quiet_NaN()},
                            {"i", std::numeric_limits<double>::infinity()}};
    // The lone 0xFF byte turns into U+FFFD, and NaN and infinity have no JSON form, so they become
    // null.
    EXPECT_EQ(base::to_json_text(value), "{\"a\":\"x\xEF\xBF\xBDy\",\"b\":1,\"i\":null,\"n\":null}");
}

TEST(JsonText, OrderedKeepsFieldOrder) {
    nlohmann::ordered_json value;
    value["z"] = true;
    value["a"] = nlohmann::ordered_json::array({1.5, nullptr});
    EXPECT_EQ(base::to_json_text(value), "{\"z\":true,\"a\":[1.5,null]}");
}

}  // namespace
