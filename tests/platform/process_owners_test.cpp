/*
 * Checks that uid 0 is named and an unknown uid is not.
 */
#include "platform/process_owners.hpp"

#include <gtest/gtest.h>

namespace {

TEST(AccountName, NamesKnownUidsOnly) {
    EXPECT_EQ(platform::account_name(0), "root");
    EXPECT_FALSE(platform::account_name(4000000000u));
}

}  // namespace
