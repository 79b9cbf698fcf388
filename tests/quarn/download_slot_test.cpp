#include "quarn/download_slot.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

#include "support/file_text.hpp"

#include "support/private_temp.hpp"

namespace {

namespace fs = std::filesystem;

class DownloadSlotTest : public ::testing::Test {
protected:
    void SetUp() override { fs::remove_all(test_support::private_temp() + "/tolvi-quarn"); }

    quarn::QuarnSlot slot;
};

TEST_F(DownloadSlotTest, ChunksAppendDecodedBytesAndCountThem) {
    EXPECT_EQ(quarn::append_chunk(slot, "QU*").error(), "bad base64");
    EXPECT_EQ(quarn::append_chunk(slot, "QUJD").error(), "no download in progress");

    const auto path = quarn::begin_download(slot, quarn::kQuarnFolder, "../Setup 1.0.EXE", std::nullopt);
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(*path, test_support::private_temp() + "/tolvi-quarn/Setup1.0.EXE");
    EXPECT_EQ((fs::status(test_support::private_temp() + "/tolvi-quarn").permissions() & fs::perms::all),
              fs::perms::owner_all);
    EXPECT_EQ((fs::status(*path).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_EQ(quarn::append_chunk(slot, "QUJD")->received, 3u);
    EXPECT_EQ(quarn::append_chunk(slot, "Q")->received, 3u);
    EXPECT_EQ(quarn::append_chunk(slot, "QUJD\r\nRA==")->received, 7u);
    EXPECT_EQ(quarn::append_chunk(slot, "QU*").error(), "bad base64");
    const auto entry = quarn::peek_download(slot);
    EXPECT_EQ(entry->total, 0u);
    EXPECT_EQ(test_support::file_text(*path), "ABCABCD");
    EXPECT_TRUE(quarn::is_complete(*entry));
}

TEST_F(DownloadSlotTest, ABeginReplacesTheEntryAndKeepsTheEarlierFile) {
    const auto first = quarn::begin_download(slot, quarn::kQuarnFolder, "one.exe", 10);
    ASSERT_TRUE(first);
    ASSERT_TRUE(quarn::append_chunk(slot, "QUJD"));
    const auto second = quarn::begin_download(slot, quarn::kQuarnFolder, "two.msi", 5);
    ASSERT_TRUE(second);
    EXPECT_EQ(test_support::file_text(*first), "ABC");
    EXPECT_TRUE(fs::exists(*second));
    const auto entry = quarn::peek_download(slot);
    EXPECT_EQ(entry->path, *second);
    EXPECT_EQ(entry->total, 5u);
    EXPECT_EQ(entry->received, 0u);

    // The same name again empties the file that the replaced entry had filled.
    ASSERT_TRUE(quarn::append_chunk(slot, "QUJD"));
    ASSERT_TRUE(quarn::begin_download(slot, quarn::kQuarnFolder, "two.msi", std::nullopt));
    EXPECT_EQ(test_support::file_text(*second), "");
}

TEST_F(DownloadSlotTest, CancelDeletesTheFileAndEmptiesTheSlot) {
    EXPECT_TRUE(quarn::cancel_download(slot));
    const auto path = quarn::begin_download(slot, quarn::kQuarnFolder, "x.deb", std::nullopt);
    ASSERT_TRUE(quarn::append_chunk(slot, "QUJD"));
    EXPECT_TRUE(quarn::cancel_download(slot));
    EXPECT_FALSE(fs::exists(*path));
    EXPECT_EQ(quarn::append_chunk(slot, "QUJD").error(), "no download in progress");
}

TEST_F(DownloadSlotTest, AFileRemovedBetweenChunksAnswersTheSystemTextAndStaysPending) {
    const auto path = quarn::begin_download(slot, quarn::kQuarnFolder, "x.exe", std::nullopt);
    ASSERT_TRUE(quarn::append_chunk(slot, "QUJD"));
    fs::remove(*path);
    EXPECT_EQ(quarn::append_chunk(slot, "QUJD").error(), "No such file or directory (os error 2)");
    EXPECT_EQ(quarn::peek_download(slot)->received, 3u);
    EXPECT_FALSE(quarn::is_complete(*quarn::peek_download(slot)));
}

TEST_F(DownloadSlotTest, APoisonedSlotRefusesEveryCommandAndTheOtherSlotWorks) {
    slot.poison_for_test();
    const std::string path = test_support::private_temp() + "/tolvi-quarn/x.exe";
    EXPECT_EQ(quarn::begin_download(slot, quarn::kQuarnFolder, "x.exe", std::nullopt).error(), "state poisoned");
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(quarn::append_chunk(slot, "QUJD").error(), "state poisoned");
    EXPECT_EQ(quarn::cancel_download(slot).error(), "state poisoned");
    EXPECT_EQ(quarn::take_download(slot).error(), "state poisoned");

    quarn::UpdateSlot update;
    EXPECT_TRUE(quarn::begin_download(update, quarn::kUpdateFolder, "x.exe", std::nullopt));
}

TEST_F(DownloadSlotTest, RefusesAFolderOrFileThatAnotherUserCouldHavePlaced) {
    const std::string folder = test_support::private_temp() + "/tolvi-quarn";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0777);
    EXPECT_EQ(quarn::begin_download(slot, quarn::kQuarnFolder, "x.exe", std::nullopt).error(),
              "Permission denied (os error 13)");

    fs::remove_all(folder);
    fs::create_directory_symlink(test_support::private_temp(), folder);
    EXPECT_EQ(quarn::begin_download(slot, quarn::kQuarnFolder, "x.exe", std::nullopt).error(),
              "Permission denied (os error 13)");

    fs::remove(folder);
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0700);
    std::ofstream(test_support::private_temp() + "/target") << "kept";
    fs::create_symlink(test_support::private_temp() + "/target", folder + "/x.exe");
    EXPECT_EQ(quarn::begin_download(slot, quarn::kQuarnFolder, "x.exe", std::nullopt).error(),
              "Too many levels of symbolic links (os error 40)");
    EXPECT_EQ(test_support::file_text(test_support::private_temp() + "/target"), "kept");
    EXPECT_EQ(quarn::peek_download(slot).error(), "no download in progress");
}

}  // namespace
