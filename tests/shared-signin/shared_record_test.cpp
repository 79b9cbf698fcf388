/*
 * Pins down the rules for the shared sign-in record: what shared_record_new accepts, the exact
 * JSON written, what the parser takes back, and how the store functions report each outcome.
 * Tables of cases drive the first and third parts. The store test puts a memory backend behind the
 * normal config, so a record passes through the same write, read and delete functions without a
 * keyring.
 */
#include "shared_signin/shared_record.hpp"

#include "support/memory_store.hpp"

#include <gtest/gtest.h>

namespace shared_signin {
namespace {

// The shortest token that is accepted. Parentheses matter: with braces this would be a string of
// two characters.
const std::string kToken16(16, 'a');

struct RecordRule {
    std::string user_id;
    std::string refresh_token;
    bool valid;
};

TEST(SharedRecord, NewChecksBothTexts) {
    // A user id has 1 to 64 letters, digits, hyphens or underscores. A token has 16 to 4096
    // characters, and = may stand in the middle as well as at the end. The rows sit on both sides
    // of each upper limit.
    const RecordRule rules[] = {
        {"", kToken16, false},
        {"u", kToken16, true},
        {std::string(64, 'u'), kToken16, true},
        {std::string(65, 'u'), kToken16, false},
        {"A-z_09", kToken16, true},
        {"has space", kToken16, false},
        {"has.dot", kToken16, false},
        {"u1", std::string(15, 'a'), false},
        {"u1", std::string(4096, 'a'), true},
        {"u1", std::string(4097, 'a'), false},
        {"u1", "abcdefgh=ijklmnop", true},
        {"u1", "AZaz09+-./=_~xyz", true},
        {"u1", "abcdefgh ijklmnop", false},
        {"u1", "abcdefgh,ijklmnop", false},
        {"u1", "abcdefgh\"ijklmnop", false},
    };
    for (const auto& rule : rules) {
        const auto record = shared_record_new(rule.user_id, rule.refresh_token);
        // Prints the token's size, not its text, since a row can hold 4097 characters.
        EXPECT_EQ(record.has_value(), rule.valid) << rule.user_id << " / " << rule.refresh_token.size();
        if (record) {
            EXPECT_EQ(record->v, 1);
            // The time is in milliseconds; a clock read in seconds would give about 1700000000 and
            // fail.
            EXPECT_GT(record->updated_at, 1700000000000);
        }
    }
    // Empty text has no bad character, so the minimum length has to be checked separately.
    EXPECT_FALSE(has_non_token68(""));
}

TEST(SharedRecord, JsonIsCompactInFieldOrder) {
    // Filled in directly because shared_record_new would refuse the quote, which is here to show
    // that the writer escapes it.
    const SharedRecord record{1, "u1", "tok\"en/+=~.-_0123", 1700000000000};
    EXPECT_EQ(shared_record_json(record),
              R"({"v":1,"user_id":"u1","refresh_token":"tok\"en/+=~.-_0123","updated_at":1700000000000})");
}

struct ReadCase {
    std::string text;
    bool valid;
    // Zero is also what the reader must give when the field is absent, so those rows can leave it
    // out.
    std::int64_t updated_at = 0;
};

TEST(SharedRecord, ReaderIsStrict) {
    const std::string t = "\"" + kToken16 + "\"";
    // Key order, outer whitespace and unknown keys, even repeated ones, do not matter. An array
    // works too, as version, user id, token and an optional time. A repeated known key, a version
    // other than the integer 1, a null or fractional time, or text after the value makes the whole
    // record invalid.
    const ReadCase cases[] = {
        {R"({"v":1,"user_id":"u1","refresh_token":)" + t + R"(,"updated_at":5})", true, 5},
        {R"({"updated_at":7,"refresh_token":)" + t + R"(,"user_id":"u1","v":1})", true, 7},
        {R"({"v":1,"user_id":"u1","refresh_token":)" + t + "}", true, 0},
        {R"(  {"v":1,"user_id":"u1","refresh_token":)" + t + "}\n ", true, 0},
        {R"({"v":1,"x":{"deep":[1,{"v":2}]},"user_id":"u1","refresh_token":)" + t + "}", true, 0},
        {R"({"v":1,"x":1,"x":2,"user_id":"u1","refresh_token":)" + t + "}", true, 0},
        {"[1,\"u1\"," + t + "]", true, 0},
        {"[1,\"u1\"," + t + ",9]", true, 9},
        {"[1,\"u1\"]", false},
        {"[1,\"u1\"," + t + ",9,10]", false},
        {"[1,[\"u1\"]," + t + "]", false},
        {"not json", false},
        {"\"text\"", false},
        {"42", false},
        {"{}", false},
        {R"({"v":2,"user_id":"u1","refresh_token":)" + t + "}", false},
        {R"({"v":1,"user_id":"u1","user_id":"u2","refresh_token":)" + t + "}", false},
        {R"({"user_id":"u1","refresh_token":)" + t + "}", false},
        {R"({"v":1,"refresh_token":)" + t + "}", false},
        {R"({"v":1,"user_id":"u1"})", false},
        {R"({"v":256,"user_id":"u1","refresh_token":)" + t + "}", false},
        {R"({"v":-1,"user_id":"u1","refresh_token":)" + t + "}", false},
        {R"({"v":1.0,"user_id":"u1","refresh_token":)" + t + "}", false},
        {R"({"v":"1","user_id":"u1","refresh_token":)" + t + "}", false},
        {R"({"v":1,"user_id":"u1","refresh_token":)" + t + R"(,"updated_at":1.5})", false},
        {R"({"v":1,"user_id":"u1","refresh_token":)" + t + R"(,"updated_at":null})", false},
        {R"({"v":1,"user_id":"u1","refresh_token":)" + t + "} x", false},
        {R"({"v":1,"user_id":"u 1","refresh_token":)" + t + "}", false},
        {R"({"v":1,"user_id":"u1","refresh_token":"short"})", false},
    };
    for (const auto& c : cases) {
        const auto record = parse_shared_record(c.text);
        EXPECT_EQ(record.has_value(), c.valid) << c.text;
        // A row that was wrongly accepted has already failed above, so its fields are not compared
        // as well.
        if (record && c.valid) {
            EXPECT_EQ(record->user_id, "u1");
            EXPECT_EQ(record->refresh_token, kToken16);
            EXPECT_EQ(record->updated_at, c.updated_at) << c.text;
        }
    }
}

TEST(SharedRecord, StoreReadsWritesAndDeletes) {
    // The test keeps its own pointer to the store the config uses, to see the raw secret and to
    // make reads fail.
    auto memory = std::make_shared<test_support::MemoryStore>();
    StoreConfig config = store_config();
    config.backend = memory;
    EXPECT_EQ(config.service, "tolvi.desktop.signin");
    EXPECT_EQ(config.account, "shared");

    // The outer value says whether the store answered, the inner one whether it held a usable
    // record.
    auto none = read_shared_record(config);
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());
    // Deleting when nothing is stored counts as success.
    EXPECT_TRUE(delete_shared_record(config).has_value());

    // An unusable entry reads as none and stays until a write replaces it.
    ASSERT_TRUE(write_shared_record(config, R"({"v":2})").has_value());
    EXPECT_FALSE(read_shared_record(config)->has_value());
    EXPECT_EQ(memory->secret(), R"({"v":2})");

    const auto record = shared_record_new("u1", kToken16);
    ASSERT_TRUE(write_shared_record(config, shared_record_json(*record)).has_value());
    const auto read = read_shared_record(config);
    ASSERT_TRUE(read.has_value() && read->has_value());
    EXPECT_EQ((*read)->user_id, "u1");
    EXPECT_EQ((*read)->updated_at, record->updated_at);

    // A failing store must give an error, not an empty result, so that callers can tell it from
    // being signed out.
    memory->fail_read = true;
    EXPECT_FALSE(read_shared_record(config).has_value());
    memory->fail_read = false;
    ASSERT_TRUE(delete_shared_record(config).has_value());
    EXPECT_FALSE(memory->secret().has_value());
}

}  // namespace
}  // namespace shared_signin
