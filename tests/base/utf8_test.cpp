/*
 * Checks lossy UTF-8 decoding, the validity test, and how much of a text can go out when it ends
 * inside a character.
 */
#include "base/utf8.hpp"

#include <gtest/gtest.h>

namespace {

struct Case {
    std::string_view input;
    std::string_view expected;
};

// A macro rather than a constant, so that it joins with neighbouring string literals at compile
// time.
#define R "\xEF\xBF\xBD"

// A well-formed beginning that is cut short counts as one unit: E2 82 before x gives one U+FFFD.
// In E0 80 AF the 80 cannot follow E0, so each of the three bytes gets its own.
TEST(Utf8, LossyDecodingReplacesEachMaximalSubpart) {
    const Case cases[] = {
        {"", ""},
        {"plain ascii", "plain ascii"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
        {"\x80", R},
        {"\x80\x80", R R},
        {"\xC0\xAF", R R},
        {"\xC1\xBF", R R},
        {"\xE0\x80\xAF", R R R},
        {"\xED\xA0\x80", R R R},
        {"\xF0\x80\x80\x80", R R R R},
        {"\xF4\x90\x80\x80", R R R R},
        {"\xF5\x80", R R},
        {"\xFF", R},
        {"\xE2\x82", R},
        {"\xE2\x82x", R "x"},
        {"\xF0\x9F\x98", R},
        {"\xF0\x9F\x98\xF0\x9F\x98\x80", R "\xF0\x9F\x98\x80"},
        {"\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", R R R R "A"},
        {"a\xC3", "a" R},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
        EXPECT_EQ(base::lossy_utf8(c.input), c.expected);
        // Valid input has to come back unchanged and invalid input must not.
        EXPECT_EQ(base::is_valid_utf8(c.input), c.input == c.expected);
    }
}

// For a, E2, 82 the answer is 1: only the a is ready, since one more byte could complete the
// character. ED A0 can no longer become valid, so both bytes are ready.
TEST(Utf8, ACharacterCutOffAtTheEndWaitsUnlessAnIllFormedPlaceComesFirst) {
    struct Ready {
        std::string_view input;
        std::size_t ready;
    };
    const Ready cases[] = {
        {"", 0},
        {"ab", 2},
        {"a\xC3", 1},
        {"\xC3", 0},
        {"a\xE2\x82", 1},
        {"a\xF0\x9F\x98", 1},
        {"\xF0", 0},
        {"\xC3\xA9", 2},
        {"\xED", 0},
        // Ill-formed, not cut off: all goes out.
        {"\xED\xA0", 2},
        {"a\xFF", 2},
        {"a\xC0", 2},
        {"a\xF5", 2},
        {"\xE2\x82x", 3},
        {"\x80"
         "a\xC3",
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
        EXPECT_EQ(base::utf8_ready_length(c.input), c.ready);
    }
}

}  // namespace
