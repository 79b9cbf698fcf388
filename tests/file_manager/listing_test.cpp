/*
 * Exercises the three steps behind a folder listing: turning a time into seconds, turning one path
 * into a JSON record, and putting the records of a folder in order. The ordering test feeds
 * hand-made JSON to the sorter, while the others build real files through the FileTree fixture and
 * compare the record with what was put on disk. Refusals are compared by their exact text, since
 * that text is the answer a caller gets.
 */
#include "file_manager/listing.hpp"

#include "file_manager/file_entry.hpp"
#include "fm_fixture.hpp"

#include <sys/stat.h>

#include <vector>

namespace {

using nlohmann::json;

// Reads with at(), so an entry without a "name" throws and fails the test instead of leaving a gap
// in the order.
std::vector<std::string> names(const json& entries) {
    std::vector<std::string> found;
    for (const auto& entry : entries) {
        found.push_back(entry.at("name"));
    }
    return found;
}

// The rows fix three keys in turn: the group (folders, files, then the rest), the lower-case bytes
// of the name, and the order of input. "Élan" follows "zeta" because its first UTF-8 byte, 0xC3,
// is above "z", 0x7A.
TEST(SortListing, FoldersFirstThenLowerCaseBytes) {
    // The flag is a json value and not a bool, so that a row can also hold the odd "yes".
    const auto entry = [](json dir, const char* name) { return json{{"dir", std::move(dir)}, {"name", name}}; };
    const struct {
        std::vector<json> entries;
        std::vector<std::string> sorted;
    } cases[] = {
        {{entry(false, "b"), entry(false, "A"), entry(false, "a.txt"), entry(true, "Z")}, {"Z", "A", "a.txt", "b"}},
        {{entry(false, "Élan"), entry(false, "zeta")}, {"zeta", "Élan"}},
        // Final sigma (U+03C2) sorts below sigma (U+03C3); the capital at the end takes it.
        {{entry(false, "ΟΔΟσ"), entry(false, "ΟΔΟΣ")}, {"ΟΔΟΣ", "ΟΔΟσ"}},
        // Ties keep the reading order.
        {{entry(false, "x"), entry(false, "X"), entry(false, "x")}, {"x", "X", "x"}},
        // A missing or odd "dir" goes after the files.
        {{json{{"name", "n"}}, entry("yes", "o"), entry(false, "z"), entry(true, "y")}, {"y", "z", "n", "o"}},
    };
    for (const auto& c : cases) {
        // The sort works in place and the table is const, so it gets a copy.
        auto entries = c.entries;
        fm::sort_listing(entries);
        EXPECT_EQ(names(entries), c.sorted);
    }
}

// A missing time and one before 1970 both become 0, as the result is unsigned.
TEST(FileTimeSecs, BeforeNineteenSeventyAndMissing) {
    EXPECT_EQ(fm::file_time_secs(std::nullopt), 0u);
    EXPECT_EQ(fm::file_time_secs(-1), 0u);
    EXPECT_EQ(fm::file_time_secs(0), 0u);
    EXPECT_EQ(fm::file_time_secs(1'700'000'000), 1'700'000'000u);
}

using FileEntry = FileTree;

TEST_F(FileEntry, Records) {
    write("a.txt", "hello");
    write(".profile");
    write("Archive.TAR.GZ");
    write("notes.");
    folder("dir");
    link("dir-link", path("dir"));
    link("dangling", path("gone"));
    write("old.txt");
    // Access and modification time, both 100 seconds before 1970.
    const timespec old_times[2] = {{-100, 0}, {-100, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path("old.txt").c_str(), old_times, 0), 0);
    ASSERT_EQ(::chmod(write("ro.txt").c_str(), 0444), 0);

    const auto a = fm::file_entry(path("a.txt"));
    ASSERT_TRUE(a);
    // Ten fields: the eight read here plus "created" and "link".
    EXPECT_EQ(a->size(), 10u);
    EXPECT_EQ(a->at("name"), "a.txt");
    EXPECT_EQ(a->at("path"), path("a.txt"));
    EXPECT_EQ(a->at("ext"), "txt");
    EXPECT_EQ(a->at("size"), 5);
    EXPECT_EQ(a->at("dir"), false);
    EXPECT_EQ(a->at("hidden"), false);
    EXPECT_EQ(a->at("readonly"), false);
    EXPECT_GT(a->at("modified").get<std::uint64_t>(), 0u);
    // nlohmann::json writes its keys in sorted order, so "created" comes first.
    EXPECT_EQ(a->dump().substr(0, 10), "{\"created\"");

    const struct {
        const char* name;
        const char* ext;
        bool hidden, dir, link, readonly;
    } cases[] = {
        {".profile", "", true, false, false, false},  {"Archive.TAR.GZ", "gz", false, false, false, false},
        {"notes.", "", false, false, false, false},   {"dir", "", false, true, false, false},
        {"dir-link", "", false, true, true, false},   {"dangling", "", false, false, true, false},
        {"ro.txt", "txt", false, false, false, true},
    };
    for (const auto& c : cases) {
        const auto entry = fm::file_entry(path(c.name));
        ASSERT_TRUE(entry) << c.name;
        EXPECT_EQ(entry->at("ext"), c.ext) << c.name;
        EXPECT_EQ(entry->at("hidden"), c.hidden) << c.name;
        EXPECT_EQ(entry->at("dir"), c.dir) << c.name;
        EXPECT_EQ(entry->at("link"), c.link) << c.name;
        EXPECT_EQ(entry->at("readonly"), c.readonly) << c.name;
    }
    EXPECT_EQ(fm::file_entry(path("dir-link"))->at("size"), 0);
    EXPECT_EQ(fm::file_entry(path("dir-link"))->at("modified"), fm::file_entry(path("dir"))->at("modified"));
    // With no target to describe, the record falls back on the link itself, whose size is the
    // length of its target text.
    EXPECT_EQ(fm::file_entry(path("dangling"))->at("size"), path("gone").size());
    EXPECT_EQ(fm::file_entry(path("old.txt"))->at("modified"), 0);
    EXPECT_FALSE(fm::file_entry(path("missing")));
    EXPECT_EQ(fm::file_entry("/")->at("name"), "/");
    // A path without a last component, such as "/" or one ending in "..", is named by its whole
    // text.
    EXPECT_EQ(fm::file_entry(path("dir") + "/..")->at("name"), path("dir") + "/..");
}

using FmList = FileTree;

TEST_F(FmList, SortedEntriesAndParent) {
    for (const char* name : {"b", "A", "a.txt"}) {
        write(std::string("list/") + name);
    }
    folder("list/Z");
    const auto listing = fm::fm_list(path("list"), kFileManagerPanel);
    ASSERT_TRUE(listing) << listing.error();
    EXPECT_EQ(names(listing->at("entries")), (std::vector<std::string>{"Z", "A", "a.txt", "b"}));
    EXPECT_EQ(listing->at("entries")[0].at("path"), path("list/Z"));
    EXPECT_EQ(listing->at("parent"), root());
    EXPECT_EQ(listing->at("path"), path("list"));

    const auto top = fm::fm_list("/", kFileManagerPanel);
    ASSERT_TRUE(top);
    EXPECT_TRUE(top->at("parent").is_null());
    for (const auto& entry : top->at("entries")) {
        EXPECT_EQ(entry.at("path"), "/" + entry.at("name").get<std::string>());
    }
}

TEST_F(FmList, Errors) {
    folder("empty");
    EXPECT_EQ(fm::fm_list(path("empty"), kFileManagerPanel)->at("entries"), json::array());
    EXPECT_EQ(fm::fm_list(write("file"), kFileManagerPanel), std::unexpected("Not a directory (os error 20)"));
    EXPECT_EQ(fm::fm_list(path("missing"), kFileManagerPanel),
              std::unexpected("No such file or directory (os error 2)"));
    // The length is passed because a C string would end at the zero byte. Cut there, the path
    // would name the existing folder and list without an error.
    EXPECT_EQ(fm::fm_list(path("empty") + std::string("\0x", 2), kFileManagerPanel),
              std::unexpected("strings passed to WinAPI cannot contain NULs"));
    EXPECT_EQ(fm::fm_list(path("empty"), "https://h/app/system-monitor"),
              std::unexpected("file commands are only available in the File Manager app"));
}

// The byte 0xFF is not valid UTF-8, and json::dump throws on such text by default.
TEST_F(FmList, OddNameBytesBecomeReplacementCharacters) {
    write(std::string("odd/a\xff", 6));
    const auto listing = fm::fm_list(path("odd"), kFileManagerPanel);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->at("entries")[0].at("name"), "a\uFFFD");
}

}  // namespace
