#include "framework/resolver.hpp"

#include "support/call_fixture.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

using framework::Answer;
using framework_test::AnswerRecorder;

Answer failure(std::string_view text) {
    return std::unexpected(std::string(text));
}

TEST(Resolver, TheFirstAnswerIsTheOnlyOne) {
    AnswerRecorder recorder;
    {
        auto resolver = recorder.resolver();
        resolver.resolve(7);
        resolver.reject("late");
        EXPECT_FALSE(resolver.pending());
    }
    EXPECT_EQ(recorder.answers(), std::vector<Answer>{Answer(7)});
}

TEST(Resolver, DroppedUnansweredAnswersTheFixedText) {
    AnswerRecorder recorder;
    { auto resolver = recorder.resolver(); }
    EXPECT_EQ(recorder.answers(), std::vector<Answer>{failure(framework::kDroppedCallText)});
}

TEST(Resolver, MovingPassesTheRightToAnswer) {
    AnswerRecorder first;
    AnswerRecorder second;
    {
        auto moved_from = first.resolver();
        auto target = second.resolver();
        // The call `target` held would lose its answer, so it answers as dropped.
        target = std::move(moved_from);
        // NOLINTNEXTLINE(bugprone-use-after-move): a moved-from resolver must answer nothing.
        moved_from.resolve("ignored");
        target.resolve("kept");
    }
    EXPECT_EQ(first.answers(), std::vector<Answer>{Answer("kept")});
    EXPECT_EQ(second.answers(), std::vector<Answer>{failure(framework::kDroppedCallText)});
}

TEST(Resolver, AnswersFromAnotherThread) {
    AnswerRecorder recorder;
    std::thread([resolver = recorder.resolver()]() mutable { resolver.resolve(nullptr); }).join();
    EXPECT_EQ(recorder.answers(), std::vector<Answer>{Answer(nullptr)});
}

TEST(Resolver, GuardedBodyThatThrowsAnswersOnce) {
    struct Row {
        const char* label;
        bool answers_first;
    };
    for (const Row row : {Row{"throws before answering", false}, Row{"throws after answering", true}}) {
        SCOPED_TRACE(row.label);
        AnswerRecorder recorder;
        auto resolver = recorder.resolver();
        framework::answer_guarded("test_command", resolver, [&] {
            if (row.answers_first) {
                resolver.resolve(1);
            }
            throw std::runtime_error("broken");
        });
        EXPECT_EQ(recorder.answers(),
                  std::vector<Answer>{row.answers_first ? Answer(1) : failure(framework::kFailedCallText)});
    }
}

}  // namespace
