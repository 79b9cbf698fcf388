#include "main/script_quote.hpp"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <memory>
#include <string>

namespace {

struct Case {
    std::string value;
    std::string literal;
};

// One engine for the whole run, never released: tearing a JavaScriptCore VM
// down trips the sanitizer's type check inside the library's own code.
JSCContext* engine() {
    static JSCContext* context = jsc_context_new();
    return context;
}

std::string evaluated_text(const std::string& source) {
    std::unique_ptr<JSCValue, decltype(&g_object_unref)> value(jsc_context_evaluate(engine(), source.c_str(), -1),
                                                               g_object_unref);
    EXPECT_EQ(jsc_context_get_exception(engine()), nullptr) << source;
    jsc_context_clear_exception(engine());
    std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(value.get()), g_free);
    return text.get();
}

// The code points of the string the literal denotes, evaluated in strict mode
// so that a legacy octal escape would fail.
std::string evaluate(const std::string& literal) {
    return evaluated_text("'use strict'; Array.from(" + literal + ", c => c.codePointAt(0)).join(',')");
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
        {std::string("a\0" "1", 3), "\"a\\x001\""},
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
        std::string("nul\0" "1 then digit", 14),
        "line\nbreak\tand\rreturn",
        "\x01\x1f\u200e\u0650\u2028\U0001F600'",
        "https://panel.tolvi.test/\"/app",
    };
    for (const std::string& value : values) {
        EXPECT_EQ(evaluate(shell::quote_script_string(value)), code_points(value)) << value;
    }
}

}  // namespace
