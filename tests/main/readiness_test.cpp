#include "main/readiness.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Readiness, SetsTheFlagForTheOwnPageOnly) {
    const framework::Caller foreign{"main", "main", "https://evil.test/", false};
    EXPECT_EQ(shell::app_ready(foreign), framework::Answer(std::unexpected(std::string(shell::kReadyRefusal))));
    EXPECT_FALSE(shell::page_ready_flag.load());
    EXPECT_EQ(shell::gate_show(nullptr, foreign), framework::Answer(std::unexpected(std::string(shell::kGateRefusal))));

    const framework::Caller own{"main", "main", "tolvi://localhost/index.html", true};
    EXPECT_EQ(shell::app_ready(own), framework::Answer(nullptr));
    EXPECT_EQ(shell::app_ready(own), framework::Answer(nullptr));
    EXPECT_TRUE(shell::page_ready_flag.load());
}

}  // namespace
