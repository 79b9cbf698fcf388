#include "base/guarded.hpp"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Guarded, LockGivesTheValue) {
    base::Guarded<std::string> text("a");
    {
        auto locked = text.lock();
        ASSERT_TRUE(locked.has_value());
        **locked += "b";
    }
    EXPECT_EQ(*text.lock().value(), "ab");
    EXPECT_EQ(text.lock().value()->size(), 2u);
}

TEST(Guarded, ExceptionLeavingSectionBreaksLockForGood) {
    base::Guarded<int> value(1);
    EXPECT_THROW(
        {
            auto locked = value.lock();
            **locked = 2;
            throw std::runtime_error("half done");
        },
        std::runtime_error);
    EXPECT_FALSE(value.lock().has_value());
}

TEST(Guarded, ExceptionCaughtInsideSectionLeavesLockWhole) {
    base::Guarded<int> value(1);
    {
        auto locked = value.lock();
        try {
            throw std::runtime_error("handled");
        } catch (const std::runtime_error&) {
        }
    }
    EXPECT_TRUE(value.lock().has_value());
}

TEST(Guarded, PoisonForTest) {
    base::Guarded<int> value(0);
    value.poison_for_test();
    EXPECT_TRUE(value.is_poisoned());
    EXPECT_FALSE(value.lock().has_value());
}

}  // namespace
