#include "file_manager/transfer.hpp"

#include "file_manager/copy_tree.hpp"
#include "fm_fixture.hpp"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <chrono>
#include <cstdlib>
#include <future>

namespace {

using nlohmann::json;

using FmCopy = FileTree;

TEST_F(FmCopy, IntoItselfIsRefusedByTextAndByRealPath) {
    write("t/Data/file", "x");
    folder("t/Data/Backup");
    folder("t/x");
    link("t/alias", path("t/Data"));
    const struct {
        std::string dest;
    } refused[] = {
        {path("t/Data/Backup")},         {path("t/Data")}, {path("t/alias/Backup")}, {path("t/x/../Data/B")},
        {path("t/missing/../Data/New")},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(fm::fm_copy({path("t/Data")}, c.dest, kFileManagerPanel),
                  std::unexpected("cannot copy a folder into itself"))
            << c.dest;
        EXPECT_EQ(fm::fm_move({path("t/Data")}, c.dest, kFileManagerPanel),
                  std::unexpected("cannot move a folder into itself"))
            << c.dest;
    }
    EXPECT_FALSE(exists("t/Data/Backup/Data"));
    EXPECT_FALSE(exists("t/missing"));

    // A relative spelling of the same folder.
    const std::string old_folder = std::filesystem::current_path();
    std::filesystem::current_path(path("t"));
    EXPECT_TRUE(fm::lies_in_source("Data/./Backup", path("t/Data")));
    EXPECT_TRUE(fm::lies_in_source(path("t/Data/Backup"), "alias"));
    std::filesystem::current_path(old_folder);

    EXPECT_EQ(fm::fm_copy({path("t/Data")}, path("t"), kFileManagerPanel), json({{"done", 1}}));
    EXPECT_EQ(read("t/Data (2)/file"), "x");
    EXPECT_EQ(fm::fm_copy({path("t/Data")}, folder("t/Data2"), kFileManagerPanel), json({{"done", 1}}));
    EXPECT_TRUE(std::filesystem::is_directory(path("t/Data2/Data/Backup")));
}

TEST_F(FmCopy, SourcesInOrderUntilTheFirstFailure) {
    const std::string a = write("in/a.txt", "a");
    folder("out");
    EXPECT_EQ(fm::fm_copy({a, "/"}, path("out"), kFileManagerPanel), std::unexpected("bad source"));
    EXPECT_EQ(read("out/a.txt"), "a");
    EXPECT_EQ(fm::fm_copy({path("in/..")}, path("out"), kFileManagerPanel), std::unexpected("bad source"));
    EXPECT_EQ(fm::fm_copy({path("in/missing")}, path("out"), kFileManagerPanel),
              std::unexpected("No such file or directory (os error 2)"));
    // Into the folder that holds it: a numbered duplicate.
    EXPECT_EQ(fm::fm_copy({a, a}, path("in"), kFileManagerPanel), json({{"done", 2}}));
    EXPECT_EQ(read("in/a (2).txt"), "a");
    EXPECT_EQ(read("in/a (3).txt"), "a");
}

TEST_F(FmCopy, FollowsLinksKeepsModesAndTimes) {
    write("src/real.txt", "real");
    link("src/link.txt", path("src/real.txt"));
    write("other/inside", "in");
    link("src/dirlink", path("other"));
    const std::string tool = write("src/tool", "#!/bin/sh\n");
    ASSERT_EQ(::chmod(tool.c_str(), 04755), 0);
    const timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, tool.c_str(), times, 0), 0);

    ASSERT_TRUE(fm::copy_path_recursive(path("src"), path("dst")));
    EXPECT_EQ(read("dst/link.txt"), "real");
    EXPECT_FALSE(std::filesystem::is_symlink(path("dst/link.txt")));
    EXPECT_EQ(read("dst/dirlink/inside"), "in");
    struct stat info {};
    ASSERT_EQ(::stat(path("dst/tool").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);  // never setuid
    EXPECT_EQ(info.st_mtim.tv_sec, 1'000'000'000);
    // An existing file is never replaced.
    EXPECT_EQ(fm::copy_path_recursive(path("src/real.txt"), path("dst/tool")),
              std::unexpected("File exists (os error 17)"));
    EXPECT_EQ(read("dst/tool"), "#!/bin/sh\n");
}

TEST_F(FmCopy, LinkLoopsAndSpecialFilesEndTheCopy) {
    write("loop/file", "x");
    link("loop/up", path("loop"));
    link("loop/up2", path("loop"));
    auto looped = std::async(std::launch::async, [&] { return fm::copy_path_recursive(path("loop"), path("out")); });
    ASSERT_EQ(looped.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(looped.get(), std::unexpected("Too many levels of symbolic links (os error 40)"));

    // A link inside the source to the copy's own destination.
    folder("dest");
    link("chase/to-dest", path("dest"));
    auto chased = std::async(std::launch::async,
                             [&] { return fm::fm_copy({path("chase")}, path("dest"), kFileManagerPanel); });
    ASSERT_EQ(chased.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(chased.get(), std::unexpected("Too many levels of symbolic links (os error 40)"));

    write("special/a.txt", "a");
    const auto pipe = fifo("special/pipe");
    EXPECT_EQ(fm::copy_path_recursive(path("special"), path("s2")), std::unexpected("cannot copy a special file"));
    EXPECT_FALSE(pipe->fed()) << "the copy waited for a writer";
    EXPECT_FALSE(exists("s2/pipe"));
    EXPECT_EQ(fm::copy_path_recursive("/dev/zero", path("zero")), std::unexpected("cannot copy a special file"));
    EXPECT_FALSE(exists("zero"));
}

TEST_F(FmCopy, AFailedFileCopyLeavesNoPartialTarget) {
    // A regular file that fails on its first read.
    const auto failed = fm::copy_path_recursive("/proc/self/mem", path("mem"));
    EXPECT_EQ(failed, std::unexpected("Input/output error (os error 5)"));
    EXPECT_FALSE(exists("mem"));
}

using FmMove = FileTree;

TEST_F(FmMove, RenamesWithoutReplacing) {
    const std::string a = write("m/a.txt", "moved");
    write("m/dest/a.txt", "already there");
    EXPECT_EQ(fm::fm_move({a}, path("m/dest"), kFileManagerPanel), json({{"done", 1}}));
    EXPECT_FALSE(exists("m/a.txt"));
    EXPECT_EQ(read("m/dest/a (2).txt"), "moved");
    EXPECT_EQ(read("m/dest/a.txt"), "already there");
    // Into the folder that holds it.
    EXPECT_EQ(fm::fm_move({path("m/dest/a.txt")}, path("m/dest"), kFileManagerPanel), json({{"done", 1}}));
    EXPECT_EQ(read("m/dest/a (3).txt"), "already there");
    EXPECT_EQ(fm::fm_move({path("m/missing")}, path("m/dest"), kFileManagerPanel),
              std::unexpected("No such file or directory (os error 2)"));
    EXPECT_EQ(fm::fm_move({path("m/dest/a (2).txt") + std::string("\0", 1)}, path("m"), kFileManagerPanel),
              std::unexpected("strings passed to WinAPI cannot contain NULs"));
    EXPECT_EQ(fm::fm_move({path("m/dest/a (2).txt")}, path("m"), "https://h/app/terminal"),
              std::unexpected("file commands are only available in the File Manager app"));
}

bool on_another_device(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev != second.st_dev;
}

TEST_F(FmMove, AcrossDevicesCopiesThenTrashes) {
    if (!on_another_device("/dev/shm", root())) {
        GTEST_SKIP() << "/dev/shm is not another device here";
    }
    char pattern[] = "/dev/shm/fm-move-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string shm = pattern;
    const std::string stamp = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::string tree = "tree-" + stamp;
    write(tree + "/sub/file", "data");
    const auto moved = fm::fm_move({path(tree)}, shm, kFileManagerPanel);
    std::string copied;
    {
        std::ifstream in(shm + "/" + tree + "/sub/file");
        copied.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove_all(shm);
    EXPECT_EQ(moved, json({{"done", 1}}));
    EXPECT_EQ(copied, "data");
    EXPECT_FALSE(exists(tree));
    EXPECT_TRUE(std::filesystem::exists(trash_path("files", tree)));
    remove_from_trash(tree);
}

}  // namespace
