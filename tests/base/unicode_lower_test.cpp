#include "base/unicode_lower.hpp"

#include <clocale>

#include <gtest/gtest.h>

namespace {

TEST(UnicodeLower, FullMappingWithTheRootLocale) {
    // A Turkish process locale must not turn I into dotless i.
    std::setlocale(LC_ALL, "tr_TR.UTF-8");
    const struct {
        const char* text;
        const char* lowered;
    } cases[] = {
        {"README.TXT", "readme.txt"},
        {"Élan", "élan"},
        {"I", "i"},
        {"İ", "i\u0307"},  // one character becomes two
        {"ΟΔΟΣ", "οδος"},  // the closing sigma takes its final form
        {"ΣΑ", "σα"},
        {"", ""},
        {"a\xffz", "a\uFFFDz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::unicode_lower(c.text), c.lowered) << c.text;
    }
    std::setlocale(LC_ALL, "C");
}

}  // namespace
