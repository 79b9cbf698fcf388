#include "framework/page_message.hpp"

#include "framework/call_router.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::string_view kKey = "0123456789abcdefghij";

TEST(PageMessage, ReadsOnlyOurMessagesWithThisRunsKey) {
    using framework::kUnreadableMessageText;
    using framework::kWrongInvokeKeyText;
    const struct {
        std::string text;
        std::string error;
    } refused[] = {
        {"", std::string(kUnreadableMessageText)},
        {"not json", std::string(kUnreadableMessageText)},
        {"[1,2]", std::string(kUnreadableMessageText)},
        {R"({"c":"x","h":"tolvi://localhost/","a":"{}"})", std::string(kWrongInvokeKeyText)},
        {R"({"k":"wrong","c":"x","h":"tolvi://localhost/","a":"{}"})", std::string(kWrongInvokeKeyText)},
        {R"({"k":5,"c":"x","h":"tolvi://localhost/","a":"{}"})", std::string(kWrongInvokeKeyText)},
        {R"({"k":"0123456789abcdefghij","h":"tolvi://localhost/","a":"{}"})", std::string(kUnreadableMessageText)},
        {R"({"k":"0123456789abcdefghij","c":"x","a":"{}"})", std::string(kUnreadableMessageText)},
        {R"({"k":"0123456789abcdefghij","c":"x","h":"tolvi://localhost/","a":"{\"t\":\"\\ud800\"}"})",
         std::string(kUnreadableMessageText)},
        {R"({"k":"0123456789abcdefghij","c":"x","h":"tolvi://localhost/","a":"{oops"})",
         std::string(kUnreadableMessageText)},
    };
    for (const auto& c : refused) {
        const auto read = framework::read_page_message(c.text, kKey);
        ASSERT_FALSE(read.has_value()) << c.text;
        EXPECT_EQ(read.error(), c.error) << c.text;
    }
}

TEST(PageMessage, CarriesJsonOrBytes) {
    const auto json = framework::read_page_message(
        R"({"k":"0123456789abcdefghij","c":"tts_speak","h":"tolvi://localhost/index.html","a":"{\"text\":\"hi\"}"})",
        kKey);
    ASSERT_TRUE(json.has_value());
    EXPECT_EQ(json->command, "tts_speak");
    EXPECT_EQ(json->href, "tolvi://localhost/index.html");
    EXPECT_EQ(std::get<nlohmann::json>(json->payload), nlohmann::json({{"text", "hi"}}));

    const auto bytes = framework::read_page_message(
        R"({"k":"0123456789abcdefghij","c":"x","h":"tolvi://localhost/","b":"AAH/"})", kKey);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(bytes->payload), (std::vector<std::uint8_t>{0, 1, 255}));

    const auto absent = framework::read_page_message(R"({"k":"0123456789abcdefghij","c":"x","h":"about:blank"})", kKey);
    ASSERT_TRUE(absent.has_value());
    EXPECT_EQ(std::get<nlohmann::json>(absent->payload), nlohmann::json::object());
}

TEST(PageMessage, EnvelopeCarriesTheValueOrThePlainText) {
    EXPECT_EQ(framework::answer_envelope(nlohmann::json(nullptr)), R"({"ok":true,"v":null})");
    EXPECT_EQ(framework::answer_envelope(nlohmann::json({{"b", 1}, {"a", "\u2028"}})),
              "{\"ok\":true,\"v\":{\"a\":\"\u2028\",\"b\":1}}");
    EXPECT_EQ(framework::answer_envelope(std::unexpected(std::string("Command x not found"))),
              R"({"e":"Command x not found","ok":false})");
}

}  // namespace
