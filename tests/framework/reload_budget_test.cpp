#include "framework/reload_budget.hpp"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(ReloadBudget, AFewReloadsInASpanThenNoneUntilItPasses) {
    framework::ReloadBudget budget(3, 30s);
    const auto start = framework::ReloadBudget::Clock::time_point{} + 1000s;
    EXPECT_TRUE(budget.take(start));
    EXPECT_TRUE(budget.take(start + 1s));
    EXPECT_TRUE(budget.take(start + 2s));
    EXPECT_FALSE(budget.take(start + 3s));
    EXPECT_FALSE(budget.take(start + 29s));
    // Once the earlier ends fall out of the span, the page may come back again.
    EXPECT_TRUE(budget.take(start + 60s));
    EXPECT_TRUE(budget.take(start + 61s));
}

}  // namespace
