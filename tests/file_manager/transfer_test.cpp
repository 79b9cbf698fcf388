/*
 * Runs copies and moves on real trees and compares both the answer and what is left on disk. A
 * copy follows links, drops the set-id bits and gives way to names already taken. A move renames
 * where it can; between file systems it copies what a rename would have kept and then removes the
 * source, taking the copy back if the source stays whole. Several tests mount a tmpfs, act as the
 * user nobody or need root, and most of these skip where the machine does not allow it. The umask
 * and the current folder belong to the whole process, so tests that change them restore them.
 */
#include "file_manager/transfer.hpp"

#include "base/unique_fd.hpp"
#include "file_manager/copy_tree.hpp"
#include "fm_fixture.hpp"

#include <linux/fs.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

namespace {

using nlohmann::json;

using FmCopy = FileTree;
using FmMove = FileTree;

// The first two destinations can be refused by comparing text. The alias and the ".." spellings
// show their real place just after resolving, and the last goes through a folder that does not
// exist.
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
    // The refusal must come before the destination is created, or these folders would be left
    // behind.
    EXPECT_FALSE(exists("t/Data/Backup/Data"));
    EXPECT_FALSE(exists("t/missing"));

    // A relative spelling of the same folder.
    const std::string old_folder = std::filesystem::current_path();
    // Relative paths are resolved from the current folder, on the side of the destination as well
    // as on that of the source.
    std::filesystem::current_path(path("t"));
    EXPECT_TRUE(fm::lies_in_source("Data/./Backup", path("t/Data")));
    EXPECT_TRUE(fm::lies_in_source(path("t/Data/Backup"), "alias"));
    std::filesystem::current_path(old_folder);

    // The folder that holds the source is a valid destination; the copy then takes the next free
    // name.
    EXPECT_EQ(fm::fm_copy({path("t/Data")}, path("t"), kFileManagerPanel), json({{"done", 1}}));
    EXPECT_EQ(read("t/Data (2)/file"), "x");
    // "Data2" begins with the text "Data" but is a folder of its own, so it must not be refused.
    EXPECT_EQ(fm::fm_copy({path("t/Data")}, folder("t/Data2"), kFileManagerPanel), json({{"done", 1}}));
    EXPECT_TRUE(std::filesystem::is_directory(path("t/Data2/Data/Backup")));
}

TEST_F(FmCopy, SourcesInOrderUntilTheFirstFailure) {
    const std::string a = write("in/a.txt", "a");
    folder("out");
    // "/" has no name to copy under. The first source is already copied by then and stays, as the
    // next check shows.
    EXPECT_EQ(fm::fm_copy({a, "/"}, path("out"), kFileManagerPanel), std::unexpected("bad source"));
    EXPECT_EQ(read("out/a.txt"), "a");
    EXPECT_EQ(fm::fm_copy({path("in/..")}, path("out"), kFileManagerPanel), std::unexpected("bad source"));
    // The last component of "in/." is "in", yet the text does not end in that name, and the copy
    // refuses it.
    EXPECT_EQ(fm::fm_copy({path("in/.")}, path("out"), kFileManagerPanel), std::unexpected("bad source"));
    EXPECT_EQ(fm::fm_copy({path("in/./")}, path("out"), kFileManagerPanel), std::unexpected("bad source"));
    // Nothing but the first copy, under no made-up name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("out")), {}), 1);
    EXPECT_EQ(fm::fm_copy({path("in/missing")}, path("out"), kFileManagerPanel),
              std::unexpected("No such file or directory (os error 2)"));
    // Into the folder that holds it: a numbered duplicate.
    EXPECT_EQ(fm::fm_copy({a, a}, path("in"), kFileManagerPanel), json({{"done", 2}}));
    // The same source given twice takes two names, because the second copy finds the first one in
    // place.
    EXPECT_EQ(read("in/a (2).txt"), "a");
    EXPECT_EQ(read("in/a (3).txt"), "a");
}

TEST_F(FmCopy, FollowsLinksKeepsModesAndTimes) {
    write("src/real.txt", "real");
    link("src/link.txt", path("src/real.txt"));
    write("other/inside", "in");
    link("src/dirlink", path("other"));
    const std::string tool = write("src/tool", "#!/bin/sh\n");
    // Sets the setuid bit, which must not pass to a copy owned by whoever runs the command.
    ASSERT_EQ(::chmod(tool.c_str(), 04755), 0);
    const timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, tool.c_str(), times, 0), 0);

    // The return value is the path really written, which differs from the one asked for when that
    // name is taken.
    ASSERT_EQ(fm::copy_path_recursive(path("src"), path("dst")), path("dst"));
    EXPECT_EQ(read("dst/link.txt"), "real");
    // The link arrives as a regular file with the content of its target.
    EXPECT_FALSE(std::filesystem::is_symlink(path("dst/link.txt")));
    EXPECT_EQ(read("dst/dirlink/inside"), "in");
    struct stat info {};
    ASSERT_EQ(::stat(path("dst/tool").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);  // never setuid
    EXPECT_EQ(info.st_mtim.tv_sec, 1'000'000'000);
    // An existing file is never replaced.
    EXPECT_EQ(fm::copy_path_recursive(path("src/real.txt"), path("dst/tool")), path("dst/tool (2)"));
    EXPECT_EQ(read("dst/tool"), "#!/bin/sh\n");
}

TEST_F(FmCopy, LinkLoopsAndSpecialFilesEndTheCopy) {
    write("loop/file", "x");
    link("loop/up", path("loop"));
    link("loop/up2", path("loop"));
    // Copying runs on a thread of its own with a time limit on the wait, so a walk round the loop
    // without end is reported as a failure.
    auto looped = std::async(std::launch::async, [&] { return fm::copy_path_recursive(path("loop"), path("out")); });
    ASSERT_EQ(looped.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(looped.get(), std::unexpected("Too many levels of symbolic links (os error 40)"));
    EXPECT_FALSE(exists("out"));

    // A link inside the source to the copy's own destination.
    folder("dest");
    // Following this link while writing below dest would make the copy take in its own output.
    link("chase/to-dest", path("dest"));
    auto chased = std::async(std::launch::async,
                             [&] { return fm::fm_copy({path("chase")}, path("dest"), kFileManagerPanel); });
    ASSERT_EQ(chased.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(chased.get(), std::unexpected("Too many levels of symbolic links (os error 40)"));

    write("special/a.txt", "a");
    const auto pipe = fifo("special/pipe");
    EXPECT_EQ(fm::copy_path_recursive(path("special"), path("s2")), std::unexpected("cannot copy a special file"));
    EXPECT_FALSE(pipe->fed()) << "the copy waited for a writer";
    // The pipe is refused before a target is made for it. The checks say nothing about the rest of
    // s2, as a.txt may already have been copied.
    EXPECT_FALSE(exists("s2/pipe"));
    EXPECT_EQ(fm::copy_path_recursive("/dev/zero", path("zero")), std::unexpected("cannot copy a special file"));
    EXPECT_FALSE(exists("zero"));
}

TEST_F(FmCopy, FoldersKeepTheirPermissionBits) {
    // With a fixed mask the expected modes do not depend on the shell that started the test.
    const mode_t old_mask = ::umask(022);
    // The last column is the mode of the copy: setgid is dropped, so 02755 becomes 0755. The 0555
    // row needs the mode to be set after the folder is filled, since a user other than root cannot
    // create files in such a folder.
    const struct {
        const char* name;
        mode_t folder;
        mode_t file;
        mode_t copied_folder;
    } cases[] = {
        {"private", 0700, 0644, 0700},
        {"group", 0750, 0600, 0750},
        {"setgid", 02755, 0644, 0755},
        {"read-only", 0555, 0444, 0555},
    };
    for (const auto& c : cases) {
        const std::string source = path(std::string("modes/") + c.name);
        const std::string file = write(std::string("modes/") + c.name + "/inner/secret", "secret");
        ASSERT_EQ(::chmod(file.c_str(), c.file), 0);
        ASSERT_EQ(::chmod((source + "/inner").c_str(), c.folder), 0);
        ASSERT_EQ(::chmod(source.c_str(), c.folder), 0);
        EXPECT_EQ(fm::fm_copy({source}, folder("copies"), kFileManagerPanel), json({{"done", 1}})) << c.name;
        // Looks at the top folder and the one inside it, since both get their mode from the
        // source.
        for (const std::string below : {"", "/inner"}) {
            const std::string copied = path(std::string("copies/") + c.name + below);
            struct stat info {};
            ASSERT_EQ(::stat(copied.c_str(), &info), 0) << copied;
            EXPECT_EQ(info.st_mode & 07777, c.copied_folder) << copied;
        }
        struct stat info {};
        ASSERT_EQ(::stat(path(std::string("copies/") + c.name + "/inner/secret").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.file) << c.name;
    }
    ::umask(old_mask);
    // Opens both trees again, because a user other than root cannot delete what a 0555 folder
    // holds.
    for (const auto& c : cases) {
        for (const std::string top : {"modes/", "copies/"}) {
            ::chmod(path(top + c.name).c_str(), 0700);
            ::chmod(path(top + c.name + "/inner").c_str(), 0700);
        }
    }
}

// Uses lstat, so a link is not followed. A missing path gives 0, the same as a file with no
// permission bits, so callers that must tell them apart also check that it exists.
mode_t mode_of(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST_F(FmCopy, AFailedCopyLeavesTheSourceModes) {
    // The user nobody has to pass through the root and, with the 0777 below, create entries in
    // copies.
    ASSERT_EQ(::chmod(root().c_str(), 0755), 0);
    const std::string copies = folder("copies");
    ASSERT_EQ(::chmod(copies.c_str(), 0777), 0);
    const mode_t old_mask = ::umask(022);
    // The user's own folder that the user may not read.
    const std::string closed = folder("closed");
    // The folder belongs to the user who copies it, so the refusal comes from its mode alone and
    // not from a foreign owner.
    give_to_nobody(closed);
    ASSERT_EQ(::chmod(closed.c_str(), 0), 0);
    const auto answer = as_nobody([&] {
        const auto copied = fm::fm_copy({closed}, copies, kFileManagerPanel);
        return copied ? copied->dump() : copied.error();
    });
    ASSERT_TRUE(answer) << "cannot run a check as the user nobody here";
    EXPECT_EQ(*answer, "Permission denied (os error 13)");
    // A folder left over from the failed copy must not be more open than its source: it is either
    // absent or has mode 0.
    EXPECT_TRUE(!exists("copies/closed") || mode_of(path("copies/closed")) == 0)
        << std::oct << mode_of(path("copies/closed"));

    // A failure inside a read-only folder.
    write("ro/inner/a.txt", "a");
    // The pipe makes the copy fail two folders deep, after both folders have been started.
    const auto pipe = fifo("ro/inner/pipe");
    ASSERT_EQ(::chmod(path("ro/inner").c_str(), 0750), 0);
    ASSERT_EQ(::chmod(path("ro").c_str(), 0555), 0);
    EXPECT_EQ(fm::fm_copy({path("ro")}, copies, kFileManagerPanel), std::unexpected("cannot copy a special file"));
    // The folders of the failed copy remain, and they must carry the modes of the source rather
    // than those used while filling them.
    EXPECT_EQ(mode_of(path("copies/ro")), 0555u);
    EXPECT_EQ(mode_of(path("copies/ro/inner")), 0750u);
    ::umask(old_mask);
    for (const std::string top : {"ro", "copies/ro"}) {
        ::chmod(path(top).c_str(), 0700);
        ::chmod(path(top + "/inner").c_str(), 0700);
    }
    ::chmod(closed.c_str(), 0700);
}

TEST_F(FmCopy, AChainOfLinksWithoutACycleCopies) {
    // Each folder links to the next: sixty links one after another, none of them back.
    constexpr int kLinks = 60;
    // The loop runs one folder past the links, so c60 ends the chain without a "next".
    for (int i = 0; i <= kLinks; ++i) {
        write("chain/c" + std::to_string(i) + "/n", std::to_string(i));
        if (i < kLinks) {
            // The target is relative to the folder that holds the link. Spelled from c0, the last
            // folder lies behind sixty links in one path, more than the forty Linux follows, so
            // the copy cannot simply extend the source path by "/next".
            link("chain/c" + std::to_string(i) + "/next", "../c" + std::to_string(i + 1));
        }
    }
    EXPECT_EQ(fm::fm_copy({path("chain/c0")}, folder("out"), kFileManagerPanel), json({{"done", 1}}));
    std::string last = "out/c0";
    for (int i = 0; i < kLinks; ++i) {
        last += "/next";
    }
    // This path resolves because the sixty "next" parts are real folders in the copy.
    EXPECT_EQ(read(last + "/n"), std::to_string(kLinks));
    EXPECT_FALSE(std::filesystem::is_symlink(path("out/c0/next")));

    // One link that takes more than forty steps to resolve answers the loop text and leaves nothing.
    write("long/a", "a");
    link("long/z41", "a");
    // Resolving z0 passes z1 to z41 before it reaches "a", which makes 42 links in a single
    // lookup.
    for (int i = 40; i >= 0; --i) {
        link("long/z" + std::to_string(i), "z" + std::to_string(i + 1));
    }
    EXPECT_EQ(fm::fm_copy({path("long")}, path("out"), kFileManagerPanel),
              std::unexpected("Too many levels of symbolic links (os error 40)"));
    EXPECT_FALSE(exists("out/long"));
}

TEST_F(FmCopy, ALinkToAFolderAboveIsALoopWithNothingWritten) {
    // Lies beside src, so a copy that entered "up" would carry this file along before it noticed
    // the loop.
    write("p/big", std::string(1 << 20, 'x'));
    write("p/src/file", "x");
    link("p/src/up", "..");
    folder("out");
    EXPECT_EQ(fm::fm_copy({path("p/src")}, path("out"), kFileManagerPanel),
              std::unexpected("Too many levels of symbolic links (os error 40)"));
    // An empty destination shows that the loop is found before the first write, not cleaned up
    // after it.
    EXPECT_TRUE(std::filesystem::is_empty(path("out")));
}

TEST_F(FmCopy, ANameTakenAtCreationGivesWayToTheNextFreeName) {
    // A dangling link is free by the name test, as a name is that another process takes just after
    // it; the copy must then neither fill nor replace what holds the name.
    write("race/folder/file", "in folder");
    write("race/file.txt", "a file");
    for (const std::string name : {"folder", "file.txt"}) {
        // A test that follows the link finds no target and calls the name free, while creating an
        // entry without replacing still meets the link.
        link("race/dest/" + name, path("race/elsewhere"));
        EXPECT_EQ(fm::fm_copy({path("race/" + name)}, path("race/dest"), kFileManagerPanel), json({{"done", 1}}))
            << name;
        EXPECT_TRUE(std::filesystem::is_symlink(path("race/dest/" + name))) << name;
        // Opening the target by name for writing would have gone through the link and created this
        // file.
        EXPECT_FALSE(exists("race/elsewhere")) << name;
    }
    // A folder gets its number at the end, a file before the extension.
    EXPECT_EQ(read("race/dest/folder (2)/file"), "in folder");
    EXPECT_EQ(read("race/dest/file (2).txt"), "a file");
}

TEST_F(FmMove, ANameTakenAtTheRenameGivesWayToTheNextFreeName) {
    // Within one file system the rename meets the name that a dangling link holds.
    write("race/file.txt", "a file");
    link("race/dest/file.txt", path("race/elsewhere"));
    EXPECT_EQ(fm::fm_move({path("race/file.txt")}, path("race/dest"), kFileManagerPanel), json({{"done", 1}}));
    // A plain rename would have replaced the link without an error, so the move has to ask for one
    // that does not replace.
    EXPECT_TRUE(std::filesystem::is_symlink(path("race/dest/file.txt")));
    EXPECT_EQ(read("race/dest/file (2).txt"), "a file");
    EXPECT_FALSE(exists("race/file.txt"));
}

TEST_F(FmCopy, AFailedFileCopyLeavesNoPartialTarget) {
    // A regular file that fails on its first read.
    const auto failed = fm::copy_path_recursive("/proc/self/mem", path("mem"));
    // The file opens normally, but address zero is not mapped in the process, so the read at the
    // start fails with an I/O error. By then a target may exist, and the copy has to remove it.
    EXPECT_EQ(failed, std::unexpected("Input/output error (os error 5)"));
    EXPECT_FALSE(exists("mem"));
}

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
    // Without the explicit length the zero byte would be lost, and the path would name a file that
    // exists and can be moved.
    EXPECT_EQ(fm::fm_move({path("m/dest/a (2).txt") + std::string("\0", 1)}, path("m"), kFileManagerPanel),
              std::unexpected("strings passed to WinAPI cannot contain NULs"));
    EXPECT_EQ(fm::fm_move({path("m/dest/a (2).txt")}, path("m"), "https://h/app/terminal"),
              std::unexpected("file commands are only available in the File Manager app"));
}

// A path that cannot be examined also gives false, which leads the caller to skip its test.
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
    // mkdtemp writes the final name into the array, which is why it is not a string constant.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string shm = pattern;
    // The time makes the name unique, so the trash lookup below cannot find an item that an
    // earlier run left there.
    const std::string stamp = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::string tree = "tree-" + stamp;
    write(tree + "/sub/file", "data");
    const auto moved = fm::fm_move({path(tree)}, shm, kFileManagerPanel);
    std::string copied;
    {
        std::ifstream in(shm + "/" + tree + "/sub/file");
        copied.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The result was read into a string first, so the folder outside the fixture's tree is gone
    // before the checks run.
    std::filesystem::remove_all(shm);
    EXPECT_EQ(moved, json({{"done", 1}}));
    EXPECT_EQ(copied, "data");
    EXPECT_FALSE(exists(tree));
    EXPECT_TRUE(std::filesystem::exists(trash_path("files", tree)));
    remove_from_trash(tree);
}

// How many copies of the data the tree below folder holds.
int copies_below(const std::string& folder, const std::string& data) {
    int found = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
        // Opening a named pipe for reading would wait for a writer, so special files are passed
        // over.
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        found += text == data ? 1 : 0;
    }
    return found;
}

// An append-only folder accepts new entries but lets none be removed or renamed. The flags are
// read first and written back with one bit changed, which keeps the others. The result is false
// where the file system lacks such flags or the caller may not set them.
bool set_append_only(const std::string& folder, bool on) {
    const base::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int flags = 0;
    if (fd.get() < 0 || ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0) {
        return false;
    }
    flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
    return ::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags) == 0;
}

TEST_F(FmMove, AcrossFileSystemsKeepsWhatARenameKeeps) {
    const Tmpfs other(path("other"));
    if (!other.mounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    ASSERT_EQ(::chmod(root().c_str(), 0755), 0);
    const std::string tree = path("other/tree");
    const auto at = [&](const std::string& relative) { return tree + "/" + relative; };
    // S_IFDIR in the mode asks for a folder and is masked off again before chmod. Setting the mode
    // explicitly afterwards keeps the umask from trimming it.
    const auto made = [&](const std::string& relative, mode_t mode, const std::string& text = {}) {
        std::filesystem::create_directories(std::filesystem::path(at(relative)).parent_path());
        if (text.empty() && (mode & S_IFDIR) != 0) {
            std::filesystem::create_directory(at(relative));
        } else {
            std::ofstream(at(relative)) << text;
        }
        EXPECT_EQ(::chmod(at(relative).c_str(), mode & 07777), 0) << relative;
    };
    // Another user's private folder and file; under root they belong to nobody.
    made("own/pf", S_IFDIR | 0700);
    made("own/pf/secret", 0600, "secret");
    made("own/alone", 0600, "alone");
    // The owner changes once the subtree is complete, so that the files inside change hands as
    // well.
    give_to_nobody(at("own"));
    made("sticky", S_IFDIR | 01777);
    made("shared", S_IFDIR | 02775);
    made("shared/tool", 0755, "#!/bin/sh\n");
    made("shared/doc", 0664, "doc");
    made("big/file", 0644, std::string(1 << 20, 'b'));
    // The target is relative, so it must arrive as written: from dest/tree/shared it leads to the
    // moved "big".
    ASSERT_EQ(::symlink("../big", at("shared/big-link").c_str()), 0);
    const std::string top_link = path("other/top-link");
    ASSERT_EQ(::symlink("tree/big", top_link.c_str()), 0);
    made("links/one", 0644, "one inode");
    // Two names for one inode; copying them one by one would make two separate files.
    ASSERT_EQ(::link(at("links/one").c_str(), at("links/two").c_str()), 0);
    const std::string sparse = at("sparse");
    {
        const base::UniqueFd fd(::open(sparse.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        // Four bytes at 512 MiB in a file of 1,100 MiB; the rest is holes that take up no space.
        ASSERT_EQ(::pwrite(fd.get(), "data", 4, off_t{512} << 20), 4);
        ASSERT_EQ(::ftruncate(fd.get(), off_t{1100} << 20), 0);
    }
    // Not every system accepts user attributes on a tmpfs. Where this fails, the check on the
    // copied attribute is left out.
    const bool attributes = ::setxattr(sparse.c_str(), "user.note", "kept", 4, 0) == 0;
    const timespec times[2] = {{1'000'000'000, 1}, {1'100'000'000, 2}};
    ASSERT_EQ(::utimensat(AT_FDCWD, at("shared/doc").c_str(), times, 0), 0);
    // Set after "secret" was written, because creating a file changes the modification time of its
    // folder. The move has the same order to keep: contents first, then the times.
    ASSERT_EQ(::utimensat(AT_FDCWD, at("own/pf").c_str(), times, 0), 0);
    struct stat source_sparse {};
    ASSERT_EQ(::stat(sparse.c_str(), &source_sparse), 0);
    const std::string dest = folder("dest");
    ASSERT_EQ(::chmod(dest.c_str(), 0755), 0);

    // This mask takes the group and other bits from whatever is created, so 0664 or 02775 can
    // arrive just by being set explicitly.
    const mode_t old_mask = ::umask(077);
    const auto moved = fm::fm_move({tree, top_link}, dest, kFileManagerPanel);
    ::umask(old_mask);
    ASSERT_EQ(moved, json({{"done", 2}}));
    EXPECT_FALSE(std::filesystem::exists(tree));
    EXPECT_FALSE(std::filesystem::is_symlink(top_link));

    // Run as root, the private files belong to nobody and must still do so after the move. Another
    // user cannot give files away, so there the owner is the caller.
    const uid_t owner = ::geteuid() == 0 ? kNobody : ::geteuid();
    const struct {
        const char* path;
        mode_t mode;
        bool other_users;
    } kept[] = {
        {"own/pf", 0700, true},      {"own/pf/secret", 0600, true}, {"own/alone", 0600, true},
        {"sticky", 01777, false},    {"shared", 02775, false},      {"shared/tool", 0755, false},
        {"shared/doc", 0664, false}, {"links/one", 0644, false},    {"sparse", 0644, false},
    };
    for (const auto& c : kept) {
        struct stat info {};
        ASSERT_EQ(::lstat(path(std::string("dest/tree/") + c.path).c_str(), &info), 0) << c.path;
        EXPECT_EQ(info.st_mode & 07777, c.mode) << c.path;
        EXPECT_EQ(info.st_uid, c.other_users ? owner : ::geteuid()) << c.path;
    }
    // Reading as the owner shows that the whole chain of folders and modes lets that user in, not
    // just that the numbers match.
    EXPECT_EQ(as_nobody([&] { return read("dest/tree/own/pf/secret") + read("dest/tree/own/alone"); }), "secretalone");

    EXPECT_TRUE(std::filesystem::is_symlink(path("dest/tree/shared/big-link")));
    EXPECT_EQ(std::filesystem::read_symlink(path("dest/tree/shared/big-link")), "../big");
    EXPECT_EQ(std::filesystem::read_symlink(path("dest/top-link")), "tree/big");

    struct stat one {};
    struct stat two {};
    ASSERT_EQ(::stat(path("dest/tree/links/one").c_str(), &one), 0);
    ASSERT_EQ(::stat(path("dest/tree/links/two").c_str(), &two), 0);
    EXPECT_EQ(one.st_ino, two.st_ino);
    // Exactly two links: no further name, such as a temporary one, may be left on the inode.
    EXPECT_EQ(one.st_nlink, 2u);

    struct stat copied_sparse {};
    ASSERT_EQ(::stat(path("dest/tree/sparse").c_str(), &copied_sparse), 0);
    EXPECT_EQ(copied_sparse.st_size, source_sparse.st_size);
    // Blocks count 512 bytes, so the slack of 64 is 32 KiB. With its holes filled the file would
    // take about 2,252,800 blocks.
    EXPECT_LE(copied_sparse.st_blocks, source_sparse.st_blocks + 64) << "the holes were filled";
    {
        std::ifstream in(path("dest/tree/sparse"), std::ios::binary);
        in.seekg(std::streamoff{512} << 20);
        std::string head(4, '\0');
        in.read(head.data(), 4);
        EXPECT_EQ(head, "data");
    }
    if (attributes) {
        std::array<char, 16> value{};
        EXPECT_EQ(::getxattr(path("dest/tree/sparse").c_str(), "user.note", value.data(), value.size()), 4);
        // The buffer starts out zeroed and is longer than the value, so the string ends after the
        // four bytes.
        EXPECT_EQ(std::string(value.data()), "kept");
    }

    for (const std::string timed : {"shared/doc", "own/pf"}) {
        struct stat info {};
        ASSERT_EQ(::stat(path("dest/tree/" + timed).c_str(), &info), 0);
        EXPECT_EQ(info.st_atim.tv_sec, 1'000'000'000) << timed;
        EXPECT_EQ(info.st_mtim.tv_sec, 1'100'000'000) << timed;
        // The odd nanoseconds reveal a copy that keeps whole seconds only.
        EXPECT_EQ(info.st_mtim.tv_nsec, 2) << timed;
    }
    // The copy command keeps its own rules: the caller's files, links followed.
    EXPECT_EQ(fm::fm_copy({path("dest/tree/own")}, folder("copies"), kFileManagerPanel), json({{"done", 1}}));
    struct stat copied {};
    ASSERT_EQ(::stat(path("copies/own/alone").c_str(), &copied), 0);
    // Unlike the move above, a copy of nobody's file belongs to the user who made it.
    EXPECT_EQ(copied.st_uid, ::geteuid());
}

TEST_F(FmMove, ASourceThatVanishesOnceCopiedLeavesTheCopy) {
    const Tmpfs other(path("other"), "64m");
    if (!other.mounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    std::string data(40 << 20, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The varying bytes let the comparison notice a block that is missing, zeroed or in the
        // wrong place.
        data[i] = static_cast<char>(i * 131 / 7);
    }
    const std::string source = path("other/big.bin");
    std::ofstream(source, std::ios::binary) << data;
    const std::string dest = folder("dest");
    // Another program takes the source away as soon as the copy begins.
    const base::UniqueFd watch(::inotify_init1(IN_CLOEXEC));
    // The watch is in place before the move starts, so the creation of the copy cannot slip by
    // unseen.
    ASSERT_GE(::inotify_add_watch(watch.get(), dest.c_str(), IN_CREATE), 0);
    auto taken = std::async(std::launch::async, [&] {
        // The read blocks until something is created in dest. An unlinked file stays readable
        // through a descriptor that is already open, which is how the copy can still finish; the
        // 40 MiB give this thread time to act.
        std::array<char, 4096> events{};
        return ::read(watch.get(), events.data(), events.size()) > 0 && ::unlink(source.c_str()) == 0;
    });
    // A source that is already gone when the move comes to remove it counts as removed.
    EXPECT_EQ(fm::fm_move({source}, dest, kFileManagerPanel), json({{"done", 1}}));
    EXPECT_TRUE(taken.get()) << "the source was removed before the other program came";
    // Compared as a bool so that a failure does not print 40 MiB of data.
    EXPECT_TRUE(read("dest/big.bin") == data) << "the copy is not whole";
    EXPECT_FALSE(std::filesystem::exists(source));
}

TEST_F(FmMove, TheRollbackRemovesOnlyWhatTheMoveMade) {
    const Tmpfs other(path("other"), "64m");
    if (!other.mounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a folder append-only";
    }
    // The source lets nothing go, so the move takes its copy back.
    const std::string item = path("other/item");
    write("other/item/big", std::string(40 << 20, 'b'));
    // The flag sits on the item itself, so "big" cannot be unlinked from it once it has been
    // copied.
    ASSERT_TRUE(set_append_only(item, true));
    const std::string dest = folder("dest");
    // Another program puts a file of its own into the copy while the copy runs.
    const base::UniqueFd watch(::inotify_init1(IN_CLOEXEC));
    ASSERT_GE(::inotify_add_watch(watch.get(), dest.c_str(), IN_CREATE), 0);
    auto added = std::async(std::launch::async, [&] {
        std::array<char, 4096> events{};
        // Waits for dest/item to appear and then writes a file that the move knows nothing about.
        // Taking the copy back by deleting the whole folder would destroy it.
        return ::read(watch.get(), events.data(), events.size()) > 0 &&
               static_cast<bool>(std::ofstream(dest + "/item/theirs") << "theirs");
    });
    const auto moved = fm::fm_move({item}, dest, kFileManagerPanel);
    const bool theirs = added.get();
    // Lifted before the checks, since an ASSERT may end the test and the flag would keep the tree
    // from being deleted.
    EXPECT_TRUE(set_append_only(item, false));
    ASSERT_TRUE(theirs) << "the copy was taken back before the other program came";
    EXPECT_EQ(moved, std::unexpected("Operation not permitted (os error 1)"));
    EXPECT_EQ(read("dest/item/theirs"), "theirs");
    EXPECT_FALSE(exists("dest/item/big"));
    EXPECT_EQ(read("other/item/big").size(), std::size_t{40} << 20);
}

// Where a row puts its source or destination: in the test's own tree, on a tmpfs, or, for the
// source, as a mount point itself. A bound item shows a folder of the same file system, so its
// device number does not give it away as a mount.
enum class Place { here, elsewhere, mounted_item, bound_item };

// One move and what must be left of the data afterwards. The defaults describe a failed move, with
// the source whole and nothing at the destination.
struct MoveRow {
    const char* name;
    Place from;
    Place to;
    // Sets the folder holding the source to 0555, so its entries cannot be renamed or removed.
    // That binds users other than root, hence the flag that follows.
    bool read_only_holder = false;
    bool as_nobody = false;
    // A named pipe beside the data, which no copy takes.
    bool with_pipe = false;
    // A file system mounted inside the source.
    bool mount_inside = false;
    // A file of this many MiB beside the data.
    int filler_mib = 0;
    // Written after the source's path.
    const char* suffix = "";
    // The folder holding the source takes new names but lets none go (root only).
    bool append_only_holder = false;
    // The data belongs to a group that the user who moves it is not in (root only).
    bool foreign_group = false;
    // {"done": 1}, or the start of the failure text; "@" stands for the path of the copy.
    std::string answer = {};
    // Files whose content equals the data exactly. In each row the two counts add up to one.
    int copies_at_dest = 0;
    int copies_at_source = 1;
};

// GoogleTest finds this by overload and prints the name in its messages instead of the bytes of
// the struct.
void PrintTo(const MoveRow& row, std::ostream* out) {
    *out << row.name;
}

class FmMoveOutcome : public FileTree, public ::testing::WithParamInterface<MoveRow> {};

// Sets up the source as the row describes, moves it once, undoes the settings that would hinder
// cleanup and then counts the copies on both sides. Whatever the answer, the data must exist whole
// exactly once.
TEST_P(FmMoveOutcome, LeavesOneWholeCopy) {
    const MoveRow& c = GetParam();
    const bool needs_mount = c.from != Place::here || c.to != Place::here || c.mount_inside;
    std::optional<Tmpfs> other;
    if (needs_mount) {
        other.emplace(path("other"));
        if (!other->mounted()) {
            GTEST_SKIP() << c.name << " needs another file system, and no tmpfs can be mounted here";
        }
    }
    if ((c.append_only_holder || c.foreign_group) && ::geteuid() != 0) {
        GTEST_SKIP() << c.name << " needs root to set a folder or a file up this way";
    }
    ASSERT_EQ(::chmod(root().c_str(), 0755), 0);
    const auto place = [&](Place at) { return at == Place::elsewhere ? path("other") : folder("here"); };
    const std::string holder = place(c.from) + "/from";
    const std::string dest = place(c.to) + "/to";
    const std::string item = "item-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::string data = std::string("the one copy of ") + c.name;
    std::filesystem::create_directories(holder + "/" + item);
    // Declared out here so that the mount lasts through the move and the checks.
    std::unique_ptr<Tmpfs> mounted_item;
    if (c.from == Place::mounted_item) {
        mounted_item = std::make_unique<Tmpfs>(holder + "/" + item);
    } else if (c.from == Place::bound_item) {
        // Binding makes the item a mount point without changing its device number, so comparing
        // devices is not enough to notice it.
        mounted_item = Tmpfs::bind(folder("bound"), holder + "/" + item);
    } else if (c.mount_inside) {
        mounted_item = std::make_unique<Tmpfs>(holder + "/" + item + "/mnt");
        std::ofstream(holder + "/" + item + "/mnt/mounted") << "mounted";
    }
    ASSERT_TRUE(!mounted_item || mounted_item->mounted());
    if (c.filler_mib > 0) {
        std::ofstream(holder + "/" + item + "/filler") << std::string(std::size_t(c.filler_mib) << 20, 'f');
    }
    // The data is written after mounting; put there earlier, it would be hidden beneath the mount.
    std::filesystem::create_directories(holder + "/" + item + "/sub");
    std::ofstream(holder + "/" + item + "/sub/data") << data;
    if (c.with_pipe) {
        ASSERT_EQ(::mkfifo((holder + "/" + item + "/pipe").c_str(), 0644), 0);
    }
    if (c.as_nobody) {
        give_to_nobody(holder + "/" + item);
    }
    if (c.foreign_group) {
        // Owned by nobody but in group 0, which that user is not in, so the copy cannot be given
        // the same group. It comes after the general change of owner so that this setting is the
        // one that stands.
        ASSERT_EQ(::chown((holder + "/" + item + "/sub/data").c_str(), kNobody, 0), 0);
    }
    std::filesystem::create_directories(dest);
    ASSERT_EQ(::chmod(dest.c_str(), 0777), 0);
    // The holder is closed last, once its contents are in place.
    ASSERT_EQ(::chmod(holder.c_str(), c.read_only_holder ? 0555 : 0755), 0);
    if (c.append_only_holder) {
        ASSERT_TRUE(set_append_only(holder, true));
    }
    // Success and failure are both turned into text, because that is what can be handed back from
    // the run as another user.
    const auto move = [&] {
        const auto moved = fm::fm_move({holder + "/" + item + c.suffix}, dest, kFileManagerPanel);
        return moved ? moved->dump() : moved.error();
    };
    const auto answer = c.as_nobody ? as_nobody(move) : std::optional<std::string>(move());
    ::chmod(holder.c_str(), 0755);
    if (c.append_only_holder) {
        // Comes before the ASSERT below, which could otherwise leave a folder that cannot be
        // deleted.
        EXPECT_TRUE(set_append_only(holder, false));
    }
    ASSERT_TRUE(answer) << "cannot run a check as the user nobody here";
    if (c.answer.empty()) {
        EXPECT_EQ(*answer, R"({"done":1})");
    } else {
        std::string expected = c.answer;
        // The path of the copy holds a time stamp, so the table marks its place with "@".
        if (const auto at = expected.find('@'); at != std::string::npos) {
            expected.replace(at, 1, dest + "/" + item);
        }
        // Just the start is compared, as the text that follows a trash failure is left open in the
        // table.
        EXPECT_TRUE(answer->starts_with(expected)) << *answer;
    }
    EXPECT_EQ(copies_below(dest, data), c.copies_at_dest);
    EXPECT_EQ(copies_below(holder, data), c.copies_at_source);
    // After a failed move not even an empty folder may remain under the name.
    EXPECT_EQ(std::filesystem::exists(dest + "/" + item), c.copies_at_dest == 1);
    // The move must not have tried again under a numbered name and left that behind.
    EXPECT_FALSE(std::filesystem::exists(dest + "/" + item + " (2)"));
    // Sources in the test's own tree go to the trash after being copied, and their entry is
    // removed here. The tmpfs source has no trash and is deleted outright.
    if (c.copies_at_dest == 1 && c.from == Place::here) {
        EXPECT_TRUE(std::filesystem::exists(trash_path("files", item)));
        remove_from_trash(item);
    }
}

// What happens to the copy depends on how much of the source is left. When the trash fails, the
// source is still whole, so the copy is taken back and the error returned. In the last row the
// contents are already deleted and just the empty folder is held by its append-only parent, so the
// copy is the sole one and stays, and the answer says where it is.
INSTANTIATE_TEST_SUITE_P(
    Rows, FmMoveOutcome,
    ::testing::Values(
        MoveRow{.name = "across file systems",
                .from = Place::here,
                .to = Place::elsewhere,
                .copies_at_dest = 1,
                .copies_at_source = 0},
        MoveRow{.name = "from a read-only folder",
                .from = Place::here,
                .to = Place::here,
                .read_only_holder = true,
                .as_nobody = true,
                .answer = "Permission denied (os error 13)"},
        MoveRow{.name = "from a file system without a trash",
                .from = Place::elsewhere,
                .to = Place::here,
                .copies_at_dest = 1,
                .copies_at_source = 0},
        MoveRow{.name = "a trash that fails",
                .from = Place::here,
                .to = Place::elsewhere,
                .read_only_holder = true,
                .as_nobody = true,
                .answer = "Error during a `trash` operation: "},
        MoveRow{.name = "no trash and the source stays",
                .from = Place::elsewhere,
                .to = Place::here,
                .read_only_holder = true,
                .as_nobody = true,
                .answer = "Permission denied (os error 13)"},
        MoveRow{.name = "a copy that fails part way",
                .from = Place::here,
                .to = Place::elsewhere,
                .with_pipe = true,
                .answer = "cannot copy a special file"},
        MoveRow{.name = "a folder named by its dot",
                .from = Place::here,
                .to = Place::here,
                .suffix = "/.",
                .answer = "bad source"},
        MoveRow{.name = "a folder named by its dot to another file system",
                .from = Place::elsewhere,
                .to = Place::here,
                .suffix = "/.",
                .answer = "bad source"},
        MoveRow{.name = "a mount point",
                .from = Place::mounted_item,
                .to = Place::elsewhere,
                .answer = "Device or resource busy (os error 16)"},
        MoveRow{.name = "a group the mover cannot give",
                .from = Place::here,
                .to = Place::elsewhere,
                .as_nobody = true,
                .foreign_group = true,
                .answer = "Operation not permitted (os error 1)"},
        MoveRow{.name = "a bind mount",
                .from = Place::bound_item,
                .to = Place::elsewhere,
                .answer = "Device or resource busy (os error 16)"},
        MoveRow{.name = "a folder holding a mount point",
                .from = Place::here,
                .to = Place::elsewhere,
                .mount_inside = true,
                .answer = "Device or resource busy (os error 16)"},
        MoveRow{.name = "onto a full file system",
                .from = Place::here,
                .to = Place::elsewhere,
                .filler_mib = 20,
                .answer = "No space left on device (os error 28)"},
        MoveRow{.name = "a source that can only partly be removed",
                .from = Place::elsewhere,
                .to = Place::here,
                .append_only_holder = true,
                .answer = "moved to @, but the source was only partly removed: Operation not permitted (os error 1)",
                .copies_at_dest = 1,
                .copies_at_source = 0}),
    [](const ::testing::TestParamInfo<MoveRow>& row) {
        // GoogleTest accepts just letters, digits and underscores here, and the results must
        // differ: "a mount point" becomes "a_mount_point".
        std::string name = row.param.name;
        std::ranges::replace_if(
            name, [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) == 0; }, '_');
        return name;
    });

}  // namespace
