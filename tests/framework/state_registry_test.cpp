#include "framework/state_registry.hpp"

#include <gtest/gtest.h>

namespace {

struct Table {
    int id = 0;
};
struct Slot {};

TEST(StateRegistry, KeepsTheFirstObjectOfEachType) {
    framework::StateRegistry states;
    EXPECT_EQ(states.get<Table>(), nullptr);
    const auto first = std::make_shared<Table>(Table{1});
    EXPECT_TRUE(states.manage(first));
    EXPECT_FALSE(states.manage(std::make_shared<Table>(Table{2})));
    EXPECT_EQ(states.get<Table>(), first);
    EXPECT_EQ(states.get<Slot>(), nullptr);
}

}  // namespace
