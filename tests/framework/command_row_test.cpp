#include "framework/command_row.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using framework::CommandRow;

void entry(framework::CommandCall&) {}

constexpr CommandRow kFirst[] = {{"a_one", false, entry}, {"c_three", true, entry}};
constexpr CommandRow kSecond[] = {{"b_two", false, nullptr}};

static_assert(framework::rows_in_order(kFirst));
static_assert(!framework::rows_in_order(std::to_array<CommandRow>({{"b", false, entry}, {"a", false, entry}})));
static_assert(!framework::rows_in_order(std::to_array<CommandRow>({{"a", false, entry}, {"a", true, entry}})));

TEST(CommandRow, TablesJoinInNameOrder) {
    const auto rows = framework::join_command_rows({kFirst, kSecond});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "a_one");
    EXPECT_EQ(rows[1].name, "b_two");
    EXPECT_EQ(rows[2].name, "c_three");
    EXPECT_EQ(framework::find_command_row(rows, "b_two"), &rows[1]);
    EXPECT_EQ(framework::find_command_row(rows, "b_tw"), nullptr);
    EXPECT_EQ(framework::find_command_row(rows, "b_two "), nullptr);
}

TEST(CommandRow, ANameInTwoTablesIsAProgrammingError) {
    constexpr CommandRow again[] = {{"c_three", false, entry}};
    try {
        framework::join_command_rows({kFirst, kSecond, again});
        FAIL() << "joined a name listed twice";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "the command c_three is listed twice");
    }
}

}  // namespace
