/*
 * Checks that error numbers become English text with the number appended, even after the
 * environment's locale is set.
 */
#include "base/os_error.hpp"

#include <cerrno>
#include <clocale>

#include <gtest/gtest.h>

namespace {

TEST(OsError, CLocaleMessageWithNumber) {
    // A translated process locale must not reach the text.
    std::setlocale(LC_ALL, "");
    EXPECT_EQ(base::os_error_text(ENOENT), "No such file or directory (os error 2)");
    EXPECT_EQ(base::os_error_text(ENOTDIR), "Not a directory (os error 20)");
    EXPECT_EQ(base::os_error_text(EISDIR), "Is a directory (os error 21)");
    EXPECT_EQ(base::os_error_text(EEXIST), "File exists (os error 17)");
    EXPECT_EQ(base::os_error_text(99999), "Unknown error 99999 (os error 99999)");
    // The locale belongs to the whole process, so it is set back for tests that run later.
    std::setlocale(LC_ALL, "C");
}

}  // namespace
