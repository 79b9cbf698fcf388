/*
 * Checks the Z85 encoder against fixed byte strings, and the length and alphabet of freshly made
 * invoke keys.
 */
#include "base/invoke_key.hpp"

#include <array>
#include <cstdint>

#include <gtest/gtest.h>

namespace {

TEST(InvokeKey, Z85MatchesReferenceVector) {
    const std::array<std::uint8_t, 8> hello{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    EXPECT_EQ(base::z85_encode(hello), "HelloWorld");
    const std::array<std::uint8_t, 4> ones{0xFF, 0xFF, 0xFF, 0xFF};
    // The largest group value, 4294967295, is below 85 to the fifth power (4437053125), so five
    // characters still hold it.
    EXPECT_EQ(base::z85_encode(ones), "%nSc0");
    // Z85 turns four bytes into five characters, so a length not divisible by four is refused.
    EXPECT_THROW(base::z85_encode(std::array<std::uint8_t, 3>{}), std::invalid_argument);
}

TEST(InvokeKey, FreshKeysAreTwentyZ85Characters) {
    const std::string first = base::new_invoke_key();
    const std::string second = base::new_invoke_key();
    EXPECT_EQ(first.size(), 20u);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.find_first_not_of(
                  "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#"),
              std::string::npos);
}

}  // namespace
