/*
 * Checks path_exists and is_folder side by side on files, folders, links and odd names.
 */
#include "platform/file_status.hpp"

#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace {

TEST(FileStatus, FollowsLinksAndNamesNothingWithANul) {
    const test_support::TempFolder folder;
    folder.write("file", "x");
    folder.write("sub/inner", "x");
    folder.link("to-sub", folder.path("sub"));
    folder.link("dangling", folder.path("missing"));
    struct Case {
        std::string path;
        bool exists;
        bool is_folder;
    };
    // The explicit length of 7 keeps the NUL inside the string. A check that stopped at the NUL
    // would see the existing folder "sub" and wrongly answer true. A dangling link counts as
    // missing because its target decides.
    const Case cases[] = {
        {folder.path("file"), true, false},
        {folder.path("sub"), true, true},
        {folder.path("to-sub"), true, true},
        {folder.path("dangling"), false, false},
        {folder.path("missing"), false, false},
        {folder.path("file/below"), false, false},
        {folder.path("sub") + std::string("\0/inner", 7), false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::path_exists(c.path), c.exists) << c.path;
        EXPECT_EQ(platform::is_folder(c.path), c.is_folder) << c.path;
    }
}

}  // namespace
