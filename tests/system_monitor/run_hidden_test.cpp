#include "system_monitor/run_hidden.hpp"

#include <gtest/gtest.h>

namespace {

TEST(RunHidden, AnswersStandardOutputOnly) {
    EXPECT_EQ(sysmon::run_hidden("sh", {"-c", "printf 'one arg: %s|' \"$1\"; echo oops >&2; exit 3", "sh", "a b"}),
              "one arg: a b|");
}

TEST(RunHidden, InvalidBytesBecomeReplacementCharacters) {
    EXPECT_EQ(sysmon::run_hidden("printf", {"a\\377\\300\\200b"}), "a\uFFFD\uFFFD\uFFFDb");
}

TEST(RunHidden, MissingProgramGivesEmptyText) {
    EXPECT_EQ(sysmon::run_hidden("no-such-program-for-sysmon-tests", {}), "");
}

TEST(RunHidden, LargeOutputOnBothStreamsDoesNotDeadlock) {
    const std::string out = sysmon::run_hidden("sh", {"-c",
                                                      "head -c 200000 /dev/zero | tr '\\0' e >&2; "
                                                      "head -c 200000 /dev/zero | tr '\\0' o"});
    EXPECT_EQ(out, std::string(200000, 'o'));
}

}  // namespace
