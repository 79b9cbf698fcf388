/*
 * Checks how arguments are read from a command call: the value each kind of read gives, the exact
 * text of each rejection, and what happens after a failure. The table tests go through read_one,
 * which builds a call around a recorder, does one read and returns either the value or the single
 * recorded rejection as an Answer, so one comparison covers both outcomes. The later tests use
 * CommandArgs directly, for state, window and app, and for the rule that the first failure answers
 * and the body is then skipped.
 */
#include "framework/command_args.hpp"

#include "support/call_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

using framework::Answer;
using nlohmann::json;

// A new kind needs a case in read_one, rows in the big table and a place in the list of the bytes
// test. Failure traces print the position in this list, so u16 shows up as kind 4.
enum class Kind { text, opt_text, opt_f64, opt_f32, u16, opt_u16, u32, u64, opt_u64, opt_bool, text_list };

// Reads key "v" of the given kind; the answer is the value read (null for none) or the call's rejection.
Answer read_one(framework::Payload payload, Kind kind) {
    framework_test::AnswerRecorder recorder;
    auto call = framework_test::make_call("sysmon_kill", std::move(payload), recorder.resolver());
    // args works on the call in this frame, so the value must be copied into JSON before the
    // function returns.
    framework::CommandArgs args(call);
    // Turns an empty optional into JSON null, so a row for an absent optional key simply expects
    // nullptr. The present value goes through the same JSON conversion as the plain reads.
    const auto as_json = [](const auto& optional) { return optional ? json(*optional) : json(nullptr); };
    json value;
    switch (kind) {
    case Kind::text:
        value = args.text("v");
        break;
    case Kind::opt_text:
        value = as_json(args.opt_text("v"));
        break;
    case Kind::opt_f64:
        value = as_json(args.opt_f64("v"));
        break;
    case Kind::opt_f32:
        value = as_json(args.opt_f32("v"));
        break;
    case Kind::u16:
        value = args.u16("v");
        break;
    case Kind::opt_u16:
        value = as_json(args.opt_u16("v"));
        break;
    case Kind::u32:
        value = args.u32("v");
        break;
    case Kind::u64:
        value = args.u64("v");
        break;
    case Kind::opt_u64:
        value = as_json(args.opt_u64("v"));
        break;
    case Kind::opt_bool:
        value = as_json(args.opt_bool("v"));
        break;
    case Kind::text_list:
        value = args.text_list("v");
        break;
    }
    // A failed read must have answered the call itself, and exactly once. With no answer or two,
    // the text returned here matches no row, so the row fails with a readable message instead of
    // front() being called on an empty list.
    if (!args.ok()) {
        const auto answers = recorder.answers();
        return answers.size() == 1 ? answers.front() : Answer(std::unexpected("not answered once"));
    }
    // A good read must leave the call open, since the answer belongs to the command body that runs
    // afterwards.
    EXPECT_TRUE(recorder.answers().empty());
    return value;
}

// Builds the rejection for the key and command name that read_one hard-codes. Changing `v` or
// `sysmon_kill` in one place means changing it in the other, and in the two constants below.
Answer invalid(std::string_view reason) {
    return std::unexpected("invalid args `v` for command `sysmon_kill`: " + std::string(reason));
}

// The command name appears twice in the full text: once in the common prefix from invalid() and
// once in this reason.
const Answer kMissing = invalid("command sysmon_kill missing required key v");
const Answer kBytes = invalid("command sysmon_kill expected a value for key v but the IPC call used a bytes payload");

// Each row is a payload, the kind of read, and the value or rejection expected. The integer rows
// sit on both sides of each range: 65535 is a u16 and 65536 is not, 4294967295 is a u32 and
// 4294967296 is not, while u64 takes the latter. A required read refuses both an absent key and
// null, with different texts; an optional read gives none for both, but still refuses a value of
// the wrong type.
TEST(CommandArgs, ReadsEveryKindWithTheExactTexts) {
    struct Row {
        const char* payload;
        Kind kind;
        // JSON numbers compare by value across their signed, unsigned and floating types, so the
        // literal 5 here matches an unsigned 5 that was read.
        Answer expected;
    };
    const Row rows[] = {
        // Unsigned integers: only whole non-negative JSON integers in range.
        {R"({"v": 5})", Kind::u32, 5},
        {R"({"v": -1})", Kind::u32, invalid("invalid value: integer `-1`, expected u32")},
        {R"({"v": 1.5})", Kind::u32, invalid("invalid type: floating point `1.5`, expected u32")},
        {R"({"v": 5.0})", Kind::u32, invalid("invalid type: floating point `5.0`, expected u32")},
        {R"({"v": 4294967295})", Kind::u32, 4294967295u},
        {R"({"v": 4294967296})", Kind::u32, invalid("invalid value: integer `4294967296`, expected u32")},
        {R"({"v": "5"})", Kind::u32, invalid(R"(invalid type: string "5", expected u32)")},
        {R"({"v": null})", Kind::u32, invalid("invalid type: null, expected u32")},
        {R"({})", Kind::u32, kMissing},
        {R"({"v": 65535})", Kind::u16, 65535},
        {R"({"v": 65536})", Kind::u16, invalid("invalid value: integer `65536`, expected u16")},
        {R"({"v": -1})", Kind::u16, invalid("invalid value: integer `-1`, expected u16")},
        {R"({"v": null})", Kind::u16, invalid("invalid type: null, expected u16")},
        {R"({})", Kind::u16, kMissing},
        {R"({"v": 65535})", Kind::opt_u16, 65535},
        {R"({"v": 65536})", Kind::opt_u16, invalid("invalid value: integer `65536`, expected u16")},
        {R"({"v": null})", Kind::opt_u16, nullptr},
        {R"({})", Kind::opt_u16, nullptr},
        {R"({"v": 18446744073709551615})", Kind::u64, 18446744073709551615u},
        {R"({"v": 4294967296})", Kind::u64, 4294967296u},
        {R"({"v": -1})", Kind::u64, invalid("invalid value: integer `-1`, expected u64")},
        {R"({"v": true})", Kind::u64, invalid("invalid type: boolean `true`, expected u64")},
        {R"({"v": null})", Kind::u64, invalid("invalid type: null, expected u64")},
        {R"({})", Kind::u64, kMissing},
        {R"({"v": 4294967296})", Kind::opt_u64, 4294967296u},
        {R"({"v": -1})", Kind::opt_u64, invalid("invalid value: integer `-1`, expected u64")},
        {R"({"v": 5.0})", Kind::opt_u64, invalid("invalid type: floating point `5.0`, expected u64")},
        {R"({"v": null})", Kind::opt_u64, nullptr},
        {R"({})", Kind::opt_u64, nullptr},
        // Texts.
        {R"({"v": "abc"})", Kind::text, "abc"},
        {R"({"v": ""})", Kind::text, ""},
        {R"({"v": 5})", Kind::text, invalid("invalid type: integer `5`, expected a string")},
        {R"({"v": null})", Kind::text, invalid("invalid type: null, expected a string")},
        {R"({})", Kind::text, kMissing},
        {R"({"v": "abc"})", Kind::opt_text, "abc"},
        {R"({"v": {"a": 1}})", Kind::opt_text, invalid("invalid type: map, expected a string")},
        {R"({"v": null})", Kind::opt_text, nullptr},
        {R"({})", Kind::opt_text, nullptr},
        // Numbers: any JSON number.
        {R"({"v": 5})", Kind::opt_f64, 5.0},
        {R"({"v": -1.5})", Kind::opt_f64, -1.5},
        {R"({"v": "5"})", Kind::opt_f64, invalid(R"(invalid type: string "5", expected f64)")},
        {R"({"v": null})", Kind::opt_f64, nullptr},
        {R"({})", Kind::opt_f64, nullptr},
        {R"({"v": 1.5})", Kind::opt_f32, 1.5},
        {R"({"v": 2})", Kind::opt_f32, 2.0},
        {R"({"v": [1]})", Kind::opt_f32, invalid("invalid type: sequence, expected f32")},
        {R"({"v": null})", Kind::opt_f32, nullptr},
        {R"({})", Kind::opt_f32, nullptr},
        // Booleans.
        {R"({"v": false})", Kind::opt_bool, false},
        {R"({"v": "x"})", Kind::opt_bool, invalid(R"(invalid type: string "x", expected a boolean)")},
        {R"({"v": 1})", Kind::opt_bool, invalid("invalid type: integer `1`, expected a boolean")},
        {R"({"v": null})", Kind::opt_bool, nullptr},
        {R"({})", Kind::opt_bool, nullptr},
        // Lists of text: a bad element is named by what it is.
        {R"({"v": ["a", "b"]})", Kind::text_list, json{"a", "b"}},
        {R"({"v": []})", Kind::text_list, json::array()},
        {R"({"v": ["a", 1]})", Kind::text_list, invalid("invalid type: integer `1`, expected a string")},
        {R"({"v": "a"})", Kind::text_list, invalid(R"(invalid type: string "a", expected a sequence)")},
        {R"({"v": null})", Kind::text_list, invalid("invalid type: null, expected a sequence")},
        {R"({})", Kind::text_list, kMissing},
        // A payload that is not an object has none of the keys.
        {R"([1, 2])", Kind::text, kMissing},
        {R"("v")", Kind::u32, kMissing},
        {R"(null)", Kind::text_list, kMissing},
        {R"(7)", Kind::opt_text, nullptr},
        // Keys nobody asks for are ignored.
        {R"({"v": "x", "extra": [null]})", Kind::text, "x"},
    };
    for (const Row& row : rows) {
        // The kind belongs in the trace because the same payload, such as an empty object, stands
        // in rows of several kinds.
        SCOPED_TRACE(std::string(row.payload) + " as kind " + std::to_string(static_cast<int>(row.kind)));
        EXPECT_EQ(read_one(json::parse(row.payload), row.kind), row.expected);
    }
}

// Bytes have no keys at all, and here even the optional reads are refused. That differs from a
// JSON payload that is not an object: opt_text on the payload 7 gives none, while opt_text on
// bytes answers with kBytes.
TEST(CommandArgs, BytesPayloadRefusesEveryPayloadKind) {
    for (Kind kind : {Kind::text, Kind::opt_text, Kind::opt_f64, Kind::opt_f32, Kind::u16, Kind::opt_u16, Kind::u32,
                      Kind::u64, Kind::opt_u64, Kind::opt_bool, Kind::text_list}) {
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_EQ(read_one(std::vector<std::uint8_t>{1, 2, 3}, kind), kBytes);
    }
}

// The state object of the next test. It is managed and asked for by its type; the string given to
// state() shows up in the failure text as the field name.
struct Probe {
    int id = 0;
};

// The bytes row proves the point: a payload that makes every payload read fail has no effect on
// state, window or app. The 7 expected in the good rows is the id of the managed Probe, carried
// out through the body.
TEST(CommandArgs, StateWindowAndAppAreNotReadFromThePayload) {
    struct Row {
        const char* label;
        bool registered;
        framework::Payload payload;
        Answer expected;
    };
    const Row rows[] = {
        {"registered, bytes payload", true, std::vector<std::uint8_t>{9}, 7},
        {"registered, no payload keys", true, json::object(), 7},
        {"not registered", false, json::object(),
         std::unexpected("state not managed for field `state` on command `pty_kill`; register the state object at "
                         "setup before this command is called")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        framework::App app;
        // The third row leaves the application without a Probe, which is what makes state() fail.
        if (row.registered) {
            app.states().manage(std::make_shared<Probe>(Probe{7}));
        }
        framework_test::AnswerRecorder recorder;
        auto call = framework_test::make_call("pty_kill", row.payload, recorder.resolver(),
                                              framework_test::caller("main"), &app);
        framework::CommandArgs args(call);
        const auto state = args.state<Probe>("state");
        // These two hold in the unregistered row as well: a failed state read does not keep the
        // window and the application from being read.
        EXPECT_EQ(args.window().window_label, "main");
        EXPECT_EQ(&args.app(), &app);
        // The body dereferences state, so it relies on answer() not running it once state() has
        // failed.
        args.answer([&]() -> Answer { return state->id; });
        // Comparing the whole list also checks the count, so a second answer after the failed read
        // would show.
        EXPECT_EQ(recorder.answers(), std::vector<Answer>{row.expected});
    }
}

// The payload has two faults: `text` is missing and `rate` is a string. Only the first one read is
// reported.
TEST(CommandArgs, TheFirstFailureAnswersAndTheBodyDoesNotRun) {
    framework_test::AnswerRecorder recorder;
    auto call = framework_test::make_call("tts_speak", json::parse(R"({"rate": "fast"})"), recorder.resolver());
    framework::CommandArgs args(call);
    // After a failure the reads still return, with an empty text or no value, so a command can
    // read its arguments in a row without testing ok() after each one.
    EXPECT_EQ(args.text("text"), "");
    EXPECT_EQ(args.opt_text("lang"), std::nullopt);
    // Alone, this read would be refused for its type. As the call is already answered, it must add
    // nothing to the recorder.
    EXPECT_EQ(args.opt_f32("rate"), std::nullopt);
    bool ran = false;
    args.answer([&]() -> Answer {
        ran = true;
        return nullptr;
    });
    EXPECT_FALSE(ran);
    EXPECT_EQ(recorder.answers(), std::vector<Answer>{std::unexpected(
                                      "invalid args `text` for command `tts_speak`: command tts_speak missing "
                                      "required key text")});
}

// The call is made without a caller, so it has no window label. This refusal is the plain
// sentence, without the prefix naming an argument and a command that the payload reads put first.
TEST(CommandArgs, ACallerOutsideAWindowIsRefused) {
    framework_test::AnswerRecorder recorder;
    auto call = framework_test::make_call("tolvi_app_ready", json::object(), recorder.resolver());
    framework::CommandArgs args(call);
    args.window();
    EXPECT_FALSE(args.ok());
    EXPECT_EQ(recorder.answers(), std::vector<Answer>{std::unexpected("current web view is not a shell window")});
}

}  // namespace
