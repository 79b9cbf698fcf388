#pragma once

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <memory>
#include <string>

namespace testing_js {

// One engine for the whole run, never released: tearing a JavaScriptCore VM
// down trips the sanitizer's type check inside the library's own code.
inline JSCContext* engine() {
    static JSCContext* context = jsc_context_new();
    return context;
}

// Evaluates the source and answers its value as text; a thrown exception fails the test.
inline std::string evaluate_to_text(const std::string& source) {
    std::unique_ptr<JSCValue, decltype(&g_object_unref)> value(jsc_context_evaluate(engine(), source.c_str(), -1),
                                                               g_object_unref);
    EXPECT_EQ(jsc_context_get_exception(engine()), nullptr) << source;
    jsc_context_clear_exception(engine());
    std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(value.get()), g_free);
    return text.get();
}

}  // namespace testing_js
