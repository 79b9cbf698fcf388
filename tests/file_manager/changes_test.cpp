#include "file_manager/changes.hpp"

#include "file_manager/free_name.hpp"
#include "fm_fixture.hpp"
#include "platform/windows_stand_ins.hpp"

#include "support/path_script.hpp"

#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

namespace {

using nlohmann::json;

const std::string kNul("\0", 1);

using FreeTargetName = FileTree;

TEST_F(FreeTargetName, NumbersPastTakenNames) {
    write("a.txt");
    write("a (2).txt");
    write("report.pdf");
    write("archive.tar.gz");
    write(".profile");
    write("notes.");
    EXPECT_EQ(fm::free_target_name(path("a.txt")), path("a (3).txt"));
    EXPECT_EQ(fm::free_target_name(path("report.pdf")), path("report (2).pdf"));
    EXPECT_EQ(fm::free_target_name(path("archive.tar.gz")), path("archive.tar (2).gz"));
    EXPECT_EQ(fm::free_target_name(path(".profile")), path(".profile (2)"));
    EXPECT_EQ(fm::free_target_name(path("notes.")), path("notes (2)."));
    EXPECT_EQ(fm::free_target_name(path("free.txt")), path("free.txt"));
}

using FmCreate = FileTree;

TEST_F(FmCreate, NewFileAndFolder) {
    write("t/a.txt", "keep");
    write("t/a (2).txt", "keep too");
    EXPECT_EQ(fm::fm_new_file(path("t/a.txt"), kFileManagerPanel), json({{"path", path("t/a (3).txt")}}));
    EXPECT_TRUE(exists("t/a (3).txt"));
    EXPECT_EQ(read("t/a.txt"), "keep");
    EXPECT_EQ(fm::fm_new_file(path("t/missing/b.txt"), kFileManagerPanel),
              std::unexpected("No such file or directory (os error 2)"));

    EXPECT_EQ(fm::fm_mkdir(path("t/x/y/z"), kFileManagerPanel), json({{"path", path("t/x/y/z")}}));
    EXPECT_TRUE(std::filesystem::is_directory(path("t/x/y/z")));
    folder("t/New folder");
    EXPECT_EQ(fm::fm_mkdir(path("t/New folder"), kFileManagerPanel), json({{"path", path("t/New folder (2)")}}));
    // A file where a folder above must be.
    EXPECT_EQ(fm::fm_mkdir(path("t/a.txt/sub"), kFileManagerPanel), std::unexpected("File exists (os error 17)"));

    // A dangling link is no item by the free-name test, and the file is never made through it.
    link("t/dangling", path("t/elsewhere"));
    EXPECT_EQ(fm::fm_new_file(path("t/dangling"), kFileManagerPanel), std::unexpected("File exists (os error 17)"));
    EXPECT_FALSE(exists("t/elsewhere"));
}

using FmRename = FileTree;

TEST_F(FmRename, NamesAndRefusals) {
    const std::string readme = write("r/readme.txt", "one");
    write("r/taken.txt", "two");
    for (const std::string name : {"", "a/b", "a\\b", "a?", "a:b", "a*", "a\"", "a<", "a>", "a|"}) {
        EXPECT_EQ(fm::fm_rename(readme, name, kFileManagerPanel), std::unexpected("invalid name")) << name;
    }
    for (const std::string name : {"taken.txt", ".", ".."}) {
        EXPECT_EQ(fm::fm_rename(readme, name, kFileManagerPanel),
                  std::unexpected("a file with this name already exists"))
            << name;
    }
    EXPECT_EQ(read("r/readme.txt"), "one");
    EXPECT_EQ(read("r/taken.txt"), "two");

    EXPECT_EQ(fm::fm_rename(readme, "README.TXT", kFileManagerPanel), json({{"path", path("r/README.TXT")}}));
    EXPECT_EQ(read("r/README.TXT"), "one");
    EXPECT_EQ(fm::fm_rename(path("r/gone"), "x", kFileManagerPanel),
              std::unexpected("No such file or directory (os error 2)"));
    EXPECT_EQ(fm::fm_rename(path("r/README.TXT"), "victim" + kNul + "x", kFileManagerPanel),
              std::unexpected("strings passed to WinAPI cannot contain NULs"));
    EXPECT_EQ(fm::fm_rename(path("r/README.TXT") + kNul, "x", kFileManagerPanel),
              std::unexpected("strings passed to WinAPI cannot contain NULs"));
    EXPECT_TRUE(exists("r/README.TXT"));
}

using FmTrash = FileTree;

TEST_F(FmTrash, SendsEachPathToTheHomeTrash) {
    const std::string stamp = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    std::vector<std::string> paths;
    for (const char* name : {"one", "two", "three"}) {
        paths.push_back(write(stamp + "-" + name, name));
    }
    EXPECT_EQ(fm::fm_trash(paths, kFileManagerPanel), json({{"done", 3}}));
    for (const char* name : {"one", "two", "three"}) {
        const std::string trashed = stamp + "-" + name;
        EXPECT_FALSE(exists(trashed));
        EXPECT_TRUE(std::filesystem::exists(trash_path("files", trashed))) << trashed;
        EXPECT_TRUE(std::filesystem::exists(trash_path("info", trashed + ".trashinfo"))) << trashed;
        remove_from_trash(trashed);
    }
}

TEST_F(FmTrash, Failures) {
    const auto missing = fm::fm_trash({path("missing")}, kFileManagerPanel);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().starts_with("Error during a `trash` operation: ")) << missing.error();

    const std::string victim = write("victim", "keep");
    EXPECT_EQ(fm::fm_trash({victim + kNul + "x"}, kFileManagerPanel),
              std::unexpected("strings passed to WinAPI cannot contain NULs"));
    EXPECT_TRUE(exists("victim"));
    EXPECT_EQ(fm::fm_trash({victim}, "https://h/app/system-monitor"),
              std::unexpected("file commands are only available in the File Manager app"));
}

// Every name below folder, with the folder's own entries, for telling that nothing changed.
std::set<std::string> names_below(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        names.insert(entry.path().string());
    }
    for (const auto& entry : std::filesystem::directory_iterator("/")) {
        names.insert(entry.path().string());
    }
    return names;
}

using PathsWithoutAName = FileTree;

TEST_F(PathsWithoutAName, AreRefusedByTrashNewFileAndNewFolder) {
    write("cwd/a/file", "kept");
    const std::string old_folder = std::filesystem::current_path();
    std::filesystem::current_path(path("cwd"));
    const auto before = names_below(root());
    for (const std::string path : {".", "..", "a/..", "/", "a/.", "a/./"}) {
        EXPECT_EQ(fm::fm_trash({path}, kFileManagerPanel), std::unexpected("bad source")) << path;
        EXPECT_EQ(fm::fm_new_file(path, kFileManagerPanel), std::unexpected("bad source")) << path;
        EXPECT_EQ(fm::fm_mkdir(path, kFileManagerPanel), std::unexpected("bad source")) << path;
    }
    // One refused path among others refuses them all before any goes.
    EXPECT_EQ(fm::fm_trash({"a/file", "a/.."}, kFileManagerPanel), std::unexpected("bad source"));
    EXPECT_EQ(names_below(root()), before);
    // A trailing separator still ends in the folder's own name.
    EXPECT_EQ(fm::fm_mkdir("a/", kFileManagerPanel), json({{"path", "a (2)"}}));
    std::filesystem::current_path(old_folder);
}

class FmOpen : public FileTree {
protected:
    static void SetUpTestSuite() { platform::register_windows_stand_ins(); }

    // Waits for the detached opener to write its record.
    std::string record(const test_support::PathScript& script) const {
        for (int i = 0; i < 200 && script.read("args").empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return script.read("args");
    }
};

TEST_F(FmOpen, PassesOneAbsolutePath) {
    const test_support::PathScript script("xdg-open",
                                          "printf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/args.tmp\"; "
                                          "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args\"");
    const std::string odd = "-x \"quoted\" name.txt";
    write(odd);
    const std::string old_folder = std::filesystem::current_path();
    std::filesystem::current_path(root());
    const auto opened = fm::fm_open(odd, kFileManagerPanel);
    std::filesystem::current_path(old_folder);
    EXPECT_EQ(opened, json(nullptr));
    EXPECT_EQ(record(script), "1|" + path(odd));
}

TEST_F(FmOpen, MissingPathStillOpens) {
    const test_support::PathScript script("xdg-open", "printf '%s' \"$1\" > \"$(dirname \"$0\")/args\"");
    EXPECT_EQ(fm::fm_open(path("not there"), kFileManagerPanel), json(nullptr));
    EXPECT_EQ(record(script), path("not there"));
}

TEST_F(FmOpen, NoOpenerOnPath) {
    const char* old = std::getenv("PATH");
    const std::string saved = old != nullptr ? old : "";
    ::setenv("PATH", root().c_str(), 1);
    const auto opened = fm::fm_open(path("x"), kFileManagerPanel);
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(opened, std::unexpected("program not found"));
}

}  // namespace
