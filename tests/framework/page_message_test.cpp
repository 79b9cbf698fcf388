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
        {"", std::string(kWrongInvokeKeyText)},
        {"not json", std::string(kWrongInvokeKeyText)},
        {"[1,2]", std::string(kWrongInvokeKeyText)},
        {R"({"c":"x","k":"0123456789abcdefghij","h":"tolvi://localhost/","a":"{}"})", std::string(kWrongInvokeKeyText)},
        {R"({ "k":"0123456789abcdefghij","c":"x","h":"tolvi://localhost/","a":"{}"})",
         std::string(kWrongInvokeKeyText)},
        {R"({"k":"0123456789abcdefghijk","c":"x","h":"tolvi://localhost/","a":"{}"})",
         std::string(kWrongInvokeKeyText)},
        {R"({"k":"0123456789abcdefghij","k":"other","c":"x","h":"tolvi://localhost/","a":"{}"})",
         std::string(kWrongInvokeKeyText)},
        {R"({"k":"0123456789abcdefghij")", std::string(kUnreadableMessageText)},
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

std::string message_with_args(std::string_view args) {
    return std::string(R"({"k":"0123456789abcdefghij","c":"x","h":"tolvi://localhost/","a":)") +
           nlohmann::json(args).dump() + "}";
}

TEST(PageMessage, RefusesTooLongOrTooDeepBeforeBuildingIt) {
    const std::string deepest = std::string(framework::kMaxMessageDepth, '[') +
                                std::string(framework::kMaxMessageDepth, ']');
    const std::string too_deep = "[" + deepest + "]";
    const auto read = framework::read_page_message(message_with_args(deepest), kKey);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(std::get<nlohmann::json>(read->payload).is_array());

    const struct {
        std::string text;
        std::string_view error;
    } refused[] = {
        {message_with_args(too_deep), framework::kUnreadableMessageText},
        {message_with_args(std::string(20'000'000, '[')), framework::kUnreadableMessageText},
        {R"({"k":"0123456789abcdefghij","c":"x","h":"h","z":)" + too_deep + "}", framework::kUnreadableMessageText},
        {message_with_args(std::string(framework::kMaxMessageLength, ' ')), framework::kMessageTooLargeText},
        {std::string(framework::kMaxMessageLength + 1, '['), framework::kMessageTooLargeText},
    };
    for (const auto& c : refused) {
        const auto refusal = framework::read_page_message(c.text, kKey);
        ASSERT_FALSE(refusal.has_value()) << c.text.substr(0, 80);
        EXPECT_EQ(refusal.error(), c.error) << c.text.substr(0, 80);
    }
}

TEST(PageMessage, EarlyRefusalNeedsOnlyTheLengthAndTheHead) {
    const std::string head = framework::message_head(kKey);
    EXPECT_EQ(head, R"({"k":"0123456789abcdefghij")");
    EXPECT_EQ(framework::early_refusal(head.size(), head, kKey), std::nullopt);
    EXPECT_EQ(framework::early_refusal(framework::kMaxMessageLength, head, kKey), std::nullopt);
    EXPECT_EQ(framework::early_refusal(framework::kMaxMessageLength + 1, head, kKey), framework::kMessageTooLargeText);
    EXPECT_EQ(framework::early_refusal(head.size(), R"({"k":"0123456789abcdefghiJ")", kKey),
              framework::kWrongInvokeKeyText);
    EXPECT_EQ(framework::early_refusal(20'000'000, "[[[[[[[[[[[[[[[[[[[[[[[[[[", kKey), framework::kWrongInvokeKeyText);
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
