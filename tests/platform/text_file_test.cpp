#include "platform/linux/text_file.hpp"

#include "support/fifo_feeder.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(ReadText, OnlyRegularFilesUpToTheLimit) {
    test_support::TempFolder tree;
    tree.write("small", "0123456789");
    EXPECT_EQ(platform::linux_files::read_text(tree.path("small")), "0123456789");
    EXPECT_EQ(platform::linux_files::read_text(tree.path("small"), 10), "0123456789");

    errno = 0;
    EXPECT_FALSE(platform::linux_files::read_text(tree.path("small"), 9));
    EXPECT_EQ(errno, EFBIG);

    errno = 0;
    EXPECT_FALSE(platform::linux_files::read_text(tree.root()));
    EXPECT_EQ(errno, EISDIR);

    const test_support::FifoFeeder fifo(tree.path("fifo"), "fed");
    errno = 0;
    EXPECT_FALSE(platform::linux_files::read_text(tree.path("fifo")));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(fifo.fed()) << "the reader waited for a writer";

    // Files that /proc generates on reading report a size of 0 and are read whole.
    const auto stat = platform::linux_files::read_text("/proc/self/stat");
    ASSERT_TRUE(stat);
    EXPECT_FALSE(stat->empty());
}

}  // namespace
