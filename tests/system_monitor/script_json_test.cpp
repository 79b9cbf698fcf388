#include "system_monitor/script_json.hpp"

#include <gtest/gtest.h>

#include <string>

using nlohmann::json;

namespace {

std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

TEST(ParseScriptJson, TakesExactlyOneValue) {
    const struct {
        std::string output;
        json expected;
    } cases[] = {
        {"", json::array()},
        {" \r\n\t", json::array()},
        {"{\"Name\":\"a\"}\r\n", json{{"Name", "a"}}},
        {"\u00a0[1,2]\u2003", json{1, 2}},
        {"1234", 1234},
        {"\"text\"", "text"},
        {"[1,2] [3]", json::array()},
        {"Get-Service : error", json::array()},
        {"{\"Name\":", json::array()},
        {nested(128), json::parse(nested(128))},
        {nested(129), json::array()},
        {"[\"[[[[\"]", json{"[[[["}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sysmon::parse_script_json(c.output), c.expected) << c.output;
    }
}

TEST(JsonAsArray, WrapsABareRow) {
    const json document = {{"list", {1, 2}}, {"one", {{"Name", "x"}}}, {"none", nullptr}, {"number", 5}};
    const struct {
        const char* key;
        std::vector<json> expected;
    } cases[] = {
        {"list", {1, 2}}, {"one", {json{{"Name", "x"}}}}, {"none", {}}, {"missing", {}}, {"number", {5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sysmon::json_as_array(document, c.key), c.expected) << c.key;
    }
    EXPECT_TRUE(sysmon::json_as_array(json::array({1}), "list").empty());
}

}  // namespace
