#include "base/base64_decode.hpp"

#include <gtest/gtest.h>

namespace {

struct Case {
    std::string_view text;
    std::optional<std::string> bytes;  // nothing: "bad base64"
};

TEST(DecodeBase64, SkipsWhiteSpaceStopsAtPaddingAndRefusesOtherBytes) {
    const Case cases[] = {
        {"QUJD", "ABC"},
        {"QUJD\r\nRA==", "ABCD"},
        {"QQ", "A"},
        {"Q", ""},
        {"", ""},
        {"QU=*not base64*", "A"},
        {" Q U\tJ D ", "ABC"},
        {"QU*", std::nullopt},
        {"QUJD-", std::nullopt},
        {std::string_view("QU\0J", 4), std::nullopt},
        {"+/+/", "\xfb\xff\xbf"},
        {"AAEC/w==", std::string("\x00\x01\x02\xff", 4)},
    };
    for (const auto& c : cases) {
        const auto decoded = base::decode_base64(c.text);
        if (c.bytes) {
            ASSERT_TRUE(decoded) << c.text;
            EXPECT_EQ(*decoded, *c.bytes) << c.text;
        } else {
            EXPECT_EQ(decoded.error(), "bad base64") << c.text;
        }
    }
}

}  // namespace
