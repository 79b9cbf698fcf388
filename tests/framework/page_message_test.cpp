/*
 * Checks the reading of messages a page sends and the writing of the answers it gets back. A
 * message is one line of JSON head, with the key first, then a newline and a body that is either
 * JSON or base64 bytes. Reading either gives command, href and payload or one of a few fixed
 * refusal texts, and the tests pin down which check wins when several apply. They also cover the
 * bounds on length, depth and number of values, and the early refusal made from the length and the
 * start of the text.
 */
#include "framework/page_message.hpp"

#include "framework/call_router.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The heads below spell this key out as a literal, so both have to change together.
constexpr std::string_view kKey = "0123456789abcdefghij";

// The text must start with exactly the brace, the name k and this key in quotes. A space after the
// brace, another field in front or one more character in the key is refused as a wrong key, even
// when the rest is good JSON. Once the start fits, a broken or incomplete message is unreadable
// instead. A second k with another value still counts as a wrong key, so the matching start alone
// is not enough.
TEST(PageMessage, ReadsOnlyOurMessagesWithThisRunsKey) {
    using framework::kUnreadableMessageText;
    using framework::kWrongInvokeKeyText;
    const struct {
        std::string text;
        std::string_view error;
    } refused[] = {
        {"", kWrongInvokeKeyText},
        {"not json", kWrongInvokeKeyText},
        {"[1,2]", kWrongInvokeKeyText},
        {"{\"c\":\"x\",\"k\":\"0123456789abcdefghij\",\"h\":\"tolvi://localhost/\"}\n{}", kWrongInvokeKeyText},
        {"{ \"k\":\"0123456789abcdefghij\",\"c\":\"x\",\"h\":\"tolvi://localhost/\"}\n{}", kWrongInvokeKeyText},
        {"{\"k\":\"0123456789abcdefghijk\",\"c\":\"x\",\"h\":\"tolvi://localhost/\"}\n{}", kWrongInvokeKeyText},
        {"{\"k\":\"0123456789abcdefghij\",\"k\":\"other\",\"c\":\"x\",\"h\":\"tolvi://localhost/\"}\n{}",
         kWrongInvokeKeyText},
        {R"({"k":"0123456789abcdefghij")", kUnreadableMessageText},
        {"{\"k\":\"0123456789abcdefghij\"\n{}", kUnreadableMessageText},
        {"{\"k\":\"wrong\",\"c\":\"x\",\"h\":\"tolvi://localhost/\"}\n{}", kWrongInvokeKeyText},
        {"{\"k\":5,\"c\":\"x\",\"h\":\"tolvi://localhost/\"}\n{}", kWrongInvokeKeyText},
        {"{\"k\":\"0123456789abcdefghij\",\"h\":\"tolvi://localhost/\"}\n{}", kUnreadableMessageText},
        {"{\"k\":\"0123456789abcdefghij\",\"c\":\"x\"}\n{}", kUnreadableMessageText},
        {"{\"k\":\"0123456789abcdefghij\",\"c\":\"x\",\"h\":\"h\",\"b\":1}\nAAH/", kUnreadableMessageText},
        {"{\"k\":\"0123456789abcdefghij\",\"c\":\"x\",\"h\":\"tolvi://localhost/\"}", kUnreadableMessageText},
        {"[\"k\",\"0123456789abcdefghij\"]\n{}", kWrongInvokeKeyText},
        // The first line is the head alone: a body on it is no message of ours.
        {"{\"k\":\"0123456789abcdefghij\",\"c\":\"x\",\"h\":\"h\"} {}\n{}", kUnreadableMessageText},
        {"{\"k\":\"0123456789abcdefghij\",\"c\":\"x\",\"h\":\"tolvi://localhost/\"}\n{\"t\":\"\\ud800\"}",
         kUnreadableMessageText},
        {"{\"k\":\"0123456789abcdefghij\",\"c\":\"x\",\"h\":\"tolvi://localhost/\"}\n{oops", kUnreadableMessageText},
        {"{\"k\":\"0123456789abcdefghij\",\"c\":\"x\",\"h\":\"tolvi://localhost/\"}\n", kUnreadableMessageText},
        {"{\"k\":\"0123456789abcdefghij\",\"c\":\"x\",\"h\":\"tolvi://localhost/\"}\n{} {}", kUnreadableMessageText},
    };
    for (const auto& c : refused) {
        const auto read = framework::read_page_message(c.text, kKey);
        ASSERT_FALSE(read.has_value()) << c.text;
        EXPECT_EQ(read.error(), c.error) << c.text;
    }
}

// Puts a good head before the body, so that a refusal can come only from the body or the total
// length.
std::string message_with_args(std::string_view args) {
    return "{\"k\":\"0123456789abcdefghij\",\"c\":\"x\",\"h\":\"tolvi://localhost/\"}\n" + std::string(args);
}

// A flat list of that many zeros, as the page's JSON writer writes it.
std::string zeros(std::size_t count) {
    std::string list = "[0";
    // The exact final length: three zeros give [0,0,0], which is 2 * 3 + 1 = 7 characters. The
    // list starts with one zero, so count has to be at least 1.
    list.reserve(2 * count + 1);
    for (std::size_t i = 1; i < count; ++i) {
        list += ",0";
    }
    return list + "]";
}

// Each bound is tried from both sides: the deepest nesting and the largest count still read, and
// one more is refused. The huge inputs would be costly to build as JSON values, so they must be
// refused while the text is being read.
TEST(PageMessage, RefusesWhatBreaksABoundBeforeBuildingIt) {
    const std::string deepest = std::string(framework::kMaxMessageDepth, '[') +
                                std::string(framework::kMaxMessageDepth, ']');
    // One array more than the bound. It is used as a body and also inside the head, since the
    // depth bound holds for both parts.
    const std::string too_deep = "[" + deepest + "]";
    // The list itself counts as a value, so one zero fewer than the bound lands exactly on it. The
    // same list with kMaxMessageValues zeros is one value too many.
    const std::string most = zeros(framework::kMaxMessageValues - 1);
    for (const std::string& args : {deepest, most}) {
        const auto read = framework::read_page_message(message_with_args(args), kKey);
        // Failure output is cut to 80 characters because these texts can be millions long.
        ASSERT_TRUE(read.has_value()) << args.substr(0, 80);
        EXPECT_TRUE(std::get<nlohmann::json>(read->payload).is_array());
    }

    // The length bound covers head and body together, so a body of kMaxMessageLength spaces is
    // already over it. Length is also checked before the key: the overlong run of brackets has no
    // key at all and is still refused as too large. A head that is too long gets the same text.
    const struct {
        std::string text;
        std::string_view error;
    } refused[] = {
        {message_with_args(too_deep), framework::kUnreadableMessageText},
        // NOLINTNEXTLINE(bugprone-string-constructor): a text far past the parser's depth bound.
        {message_with_args(std::string(20'000'000, '[')), framework::kUnreadableMessageText},
        {"{\"k\":\"0123456789abcdefghij\",\"c\":\"x\",\"h\":\"h\",\"z\":" + too_deep + "}\n{}",
         framework::kUnreadableMessageText},
        {message_with_args(zeros(framework::kMaxMessageValues)), framework::kTooManyValuesText},
        {message_with_args("{\"paths\":" + zeros(framework::kMaxMessageValues) + "}"), framework::kTooManyValuesText},
        // What a page's 30 million zeros make: refused by their count, long before the end of the text.
        {message_with_args(zeros(30'000'000)), framework::kTooManyValuesText},
        {message_with_args(std::string(framework::kMaxMessageLength, ' ')), framework::kMessageTooLargeText},
        {std::string(framework::kMaxMessageLength + 1, '['), framework::kMessageTooLargeText},
        {"{\"k\":\"0123456789abcdefghij\",\"c\":\"" + std::string(framework::kMaxMessageHeadLength, 'x') + "\"}\n{}",
         framework::kMessageTooLargeText},
    };
    for (const auto& c : refused) {
        const auto refusal = framework::read_page_message(c.text, kKey);
        ASSERT_FALSE(refusal.has_value()) << c.text.substr(0, 80);
        EXPECT_EQ(refusal.error(), c.error) << c.text.substr(0, 80);
    }
}

// Lets a caller turn a message away before it has the whole text. No refusal here does not mean
// the message is good: the bare head passes this check, while read_page_message finds the same
// text unreadable.
TEST(PageMessage, EarlyRefusalNeedsOnlyTheLengthAndTheHead) {
    const std::string head = framework::message_head(kKey);
    EXPECT_EQ(head, R"({"k":"0123456789abcdefghij")");
    EXPECT_EQ(framework::early_refusal(head.size(), head, kKey), std::nullopt);
    // A length equal to the bound is still accepted; the refusal starts one above it.
    EXPECT_EQ(framework::early_refusal(framework::kMaxMessageLength, head, kKey), std::nullopt);
    EXPECT_EQ(framework::early_refusal(framework::kMaxMessageLength + 1, head, kKey), framework::kMessageTooLargeText);
    // Only the case of the last letter differs, so the key is compared exactly.
    EXPECT_EQ(framework::early_refusal(head.size(), R"({"k":"0123456789abcdefghiJ")", kKey),
              framework::kWrongInvokeKeyText);
    EXPECT_EQ(framework::early_refusal(20'000'000, "[[[[[[[[[[[[[[[[[[[[[[[[[[", kKey), framework::kWrongInvokeKeyText);
}

TEST(PageMessage, CarriesJsonOrBytes) {
    // The newline between the two literals is the real one that ends the head. The one inside the
    // text value is a JSON escape, two characters in the message, so it does not split anything.
    const auto json = framework::read_page_message(
        "{\"k\":\"0123456789abcdefghij\",\"c\":\"tts_speak\",\"h\":\"tolvi://localhost/index.html\"}\n"
        "{\"text\":\"hi\\nthere\"}",
        kKey);
    ASSERT_TRUE(json.has_value());
    EXPECT_EQ(json->command, "tts_speak");
    EXPECT_EQ(json->href, "tolvi://localhost/index.html");
    EXPECT_EQ(std::get<nlohmann::json>(json->payload), nlohmann::json({{"text", "hi\nthere"}}));

    // With b set to true in the head, the body is decoded as base64. Here an empty body is a valid
    // payload of no bytes, while an empty JSON body is unreadable. Padding is accepted, and so is
    // a line break between groups.
    const struct {
        std::string body;
        std::vector<std::uint8_t> bytes;
    } bytes[] = {
        {"AAH/", {0, 1, 255}},
        {"", {}},
        {"QQ==", {'A'}},
        {"QUJD\r\nRA==", {'A', 'B', 'C', 'D'}},
    };
    for (const auto& c : bytes) {
        const auto read = framework::read_page_message(
            "{\"k\":\"0123456789abcdefghij\",\"c\":\"x\",\"h\":\"tolvi://localhost/\",\"b\":true}\n" + c.body, kKey);
        ASSERT_TRUE(read.has_value()) << c.body;
        EXPECT_EQ(std::get<std::vector<std::uint8_t>>(read->payload), c.bytes) << c.body;
    }
}

// A good answer carries ok and v, a failure carries ok and e. JSON objects keep their keys sorted,
// which is why b and a come out as a, b and why e stands before ok.
TEST(PageMessage, EnvelopeCarriesTheValueOrThePlainText) {
    EXPECT_EQ(framework::answer_envelope(nlohmann::json(nullptr)), R"({"ok":true,"v":null})");
    // The line separator U+2028 goes out as it is, not as an escape.
    EXPECT_EQ(framework::answer_envelope(nlohmann::json({{"b", 1}, {"a", "\u2028"}})),
              "{\"ok\":true,\"v\":{\"a\":\"\u2028\",\"b\":1}}");
    EXPECT_EQ(framework::answer_envelope(std::unexpected(std::string("Command x not found"))),
              R"({"e":"Command x not found","ok":false})");
}

}  // namespace
