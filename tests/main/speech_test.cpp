#include "main/speech.hpp"

#include "support/recorded_runs.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

TEST(SpeechArguments, RateAndLanguageAsTheToolTakesThem) {
    struct Case {
        std::optional<float> rate;
        std::optional<std::string> lang;
        Args args;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, {"-r", "0", "--", "hi"}}, {1.0f, "fa-IR", {"-r", "0", "-l", "fa", "--", "hi"}},
        {0.5f, "x_y", {"-r", "-50", "-l", "x", "--", "hi"}},   {2.0f, "de", {"-r", "100", "-l", "de", "--", "hi"}},
        {7.0f, "-x", {"-r", "100", "-l", "", "--", "hi"}},     {0.0f, "", {"-r", "-90", "-l", "", "--", "hi"}},
        {-3.0f, std::nullopt, {"-r", "-90", "--", "hi"}},      {0.1f, std::nullopt, {"-r", "-90", "--", "hi"}},
        {1.234f, std::nullopt, {"-r", "23", "--", "hi"}},      {1.005f, std::nullopt, {"-r", "0", "--", "hi"}},
        {0.4f, std::nullopt, {"-r", "-60", "--", "hi"}},       {0.995f, std::nullopt, {"-r", "0", "--", "hi"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell::speech_arguments("hi", c.lang, c.rate), c.args)
            << c.rate.value_or(-99) << " " << c.lang.value_or("(none)");
    }
    EXPECT_EQ(shell::speech_arguments("--help", std::nullopt, std::nullopt), (Args{"-r", "0", "--", "--help"}));
}

TEST(SpeechText, CountsCharactersNotBytes) {
    std::string accented;
    for (int i = 0; i < 450; ++i) {
        accented += "é";
    }
    EXPECT_EQ(shell::first_characters(accented, 400).size(), 800u);
    EXPECT_EQ(shell::first_characters("ab\U0001F4E1cd", 3), "ab\U0001F4E1");
    EXPECT_EQ(shell::first_characters("ab", 400), "ab");

    for (std::string_view blank : {"", " \t\r\n", "\u00a0\u3000\u2028\u0085"}) {
        EXPECT_TRUE(shell::is_blank(blank)) << blank;
    }
    for (std::string_view text : {"a", "  .", "\u200b"}) {
        EXPECT_FALSE(shell::is_blank(text)) << text;
    }
}

// The commands run whatever "spd-say" the test puts on PATH.
class SpeechCommands : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        saved_path_ = path == nullptr ? "" : path;
        ::setenv("PATH", runs_.folder().c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

    test_support::RecordedRuns runs_;
    std::string saved_path_;
};

TEST_F(SpeechCommands, WithoutTheToolNothingRuns) {
    EXPECT_EQ(shell::tts_speak("hello", std::nullopt, std::nullopt), std::unexpected(std::string("no tts backend")));
    EXPECT_EQ(shell::tts_stop(), nullptr);
    EXPECT_TRUE(runs_.runs().empty());
}

TEST_F(SpeechCommands, SpeaksAfterStoppingWithTheTextLast) {
    runs_.install_as("spd-say");
    EXPECT_EQ(shell::tts_speak("-o x " + std::string(500, 'a'), std::string("fa-IR"), 1.5f), nullptr);
    const auto runs = runs_.wait_for(2);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].args, Args{"-C"});
    EXPECT_EQ(runs[1].args, (Args{"-r", "50", "-l", "fa", "--", "-o x " + std::string(395, 'a')}));

    EXPECT_EQ(shell::tts_stop(), nullptr);
    EXPECT_EQ(runs_.wait_for(3).back().args, Args{"-C"});
}

TEST_F(SpeechCommands, BlankTextRunsNothing) {
    runs_.install_as("spd-say");
    EXPECT_EQ(shell::tts_speak(std::string(400, ' ') + "late", std::nullopt, std::nullopt), nullptr);
    EXPECT_EQ(shell::tts_speak("", std::nullopt, std::nullopt), nullptr);
    EXPECT_TRUE(runs_.runs().empty());
}

TEST_F(SpeechCommands, AvailabilityIsProbedOnce) {
    EXPECT_FALSE(shell::tts_available());
    runs_.install_as("spd-say");
    EXPECT_FALSE(shell::tts_available());
    EXPECT_EQ(shell::tts_speak("hello", std::nullopt, std::nullopt), nullptr);
    EXPECT_EQ(runs_.wait_for(2).size(), 2u);
}

}  // namespace
