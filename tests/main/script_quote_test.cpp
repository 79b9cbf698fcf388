#include "main/script_quote.hpp"

#include "js_engine.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Case {
    std::string value;
    std::string literal;
};

// The code points of the string the literal denotes, evaluated in strict mode
// so that a legacy octal escape would fail.
std::string evaluate(const std::string& literal) {
    return testing_js::evaluate_to_text("'use strict'; Array.from(" + literal + ", c => c.codePointAt(0)).join(',')");
}

std::string code_points(const std::string& utf8) {
    std::string out;
    for (const char* p = utf8.data(); p < utf8.data() + utf8.size(); p = g_utf8_next_char(p)) {
        if (!out.empty()) {
            out += ',';
        }
        out += std::to_string(g_utf8_get_char(p));
    }
    return out;
}

TEST(ScriptQuote, WritesTheLiteralOfTheRule) {
    const Case cases[] = {
        {"", "\"\""},
        {"plain ascii", "\"plain ascii\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"tab\tcr\rlf\n", "\"tab\\tcr\\rlf\\n\""},
        {std::string("a\0"
                     "1",
                     3),
         "\"a\\x001\""},
        {"\x01", "\"\\u{1}\""},
        {"\x7f", "\"\\u{7f}\""},
        {"\u200e", "\"\\u{200e}\""},
        {"\u0628\u0650", "\"\u0628\\u{650}\""},
        {"\u2028\u2029", "\"\\u{2028}\\u{2029}\""},
        {"\U000E0001", "\"\\u{e0001}\""},
        {"\U0001F600 it's", "\"\U0001F600 it's\""},
        {"https://panel.tolvi.test/app?x=\"1\"", "\"https://panel.tolvi.test/app?x=\\\"1\\\"\""},
        {"\xff", "\"\uFFFD\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell::quote_script_string(c.value), c.literal) << c.literal;
    }
}

TEST(ScriptQuote, EvaluatesBackToTheValue) {
    const std::string values[] = {
        "\"quoted\" and \\",
        std::string("nul\0"
                    "1 then digit",
                    14),
        "line\nbreak\tand\rreturn",
        "\x01\x1f\u200e\u0650\u2028\U0001F600'",
        "https://panel.tolvi.test/\"/app",
    };
    for (const std::string& value : values) {
        EXPECT_EQ(evaluate(shell::quote_script_string(value)), code_points(value)) << value;
    }
}

}  // namespace
