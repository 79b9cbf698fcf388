/*
 * Checks that a number is read only when the whole text belongs to it and the value fits the
 * target type.
 */
#include "base/whole_number.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

TEST(WholeNumber, ReadsOnlyAWholeTextThatFits) {
    struct Row {
        std::string text;
        int base;
        std::optional<std::uint32_t> expected;
    };
    // 4294967296 is one more than 32 bits hold. Signs, spaces and the 0x prefix are refused here,
    // while leading zeros are allowed.
    const Row rows[] = {
        {"0", 10, 0u},          {"42", 10, 42u},  {"4294967295", 10, 4294967295u},
        {"4294967296", 10, {}}, {"", 10, {}},     {"-1", 10, {}},
        {"+1", 10, {}},         {" 1", 10, {}},   {"1 ", 10, {}},
        {"12a", 10, {}},        {"ff", 16, 255u}, {"FF", 16, 255u},
        {"0x10", 16, {}},       {"007", 10, 7u},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(base::whole_number<std::uint32_t>(row.text, row.base), row.expected);
    }
    // A minus sign is accepted when the type is signed.
    EXPECT_EQ(base::whole_number<long long>("-12"), -12);
    EXPECT_EQ(base::whole_number<unsigned char>("256"), std::nullopt);
}

}  // namespace
