/*
 * Checks the path rules as plain text, with tables of spellings and the answers they must give.
 * The answers depend on one another: replacing a last component rests on what counts as one, and
 * the containment test compares components, not characters.
 */
#include "file_manager/path_text.hpp"

#include <gtest/gtest.h>

namespace {

using std::nullopt;

TEST(PathText, LastComponentAndParent) {
    const struct {
        const char* path;
        // No value means there is no such part, which differs from an empty one: "a" has the
        // parent "", while "/" has none.
        std::optional<std::string_view> name;
        std::optional<std::string> parent;
        // Whether the text as written ends in a name ("a/." stands for a by its place alone).
        bool ends_in_a_name;
    } cases[] = {
        {"/", nullopt, nullopt, false},
        {"//", nullopt, nullopt, false},
        {"", nullopt, nullopt, false},
        {"/home", "home", "/", true},
        {"/home/user/", "user", "/home", true},
        {"/home/./", "home", "/", false},
        {"/home//user", "user", "/home", true},
        {"a", "a", "", true},
        {"a/..", nullopt, "a", false},
        {"..", nullopt, "", false},
        {".", nullopt, "", false},
        {"./a", "a", ".", true},
        {"a/./b", "b", "a", true},
        {"a/.", "a", "", false},
        {"/./a", "a", "/", true},
        {"a\\b", "a\\b", "", true},
        {"/a/b", "b", "/a", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fm::last_component(c.path), c.name) << c.path;
        EXPECT_EQ(fm::parent_path(c.path), c.parent) << c.path;
        EXPECT_EQ(fm::ends_in_a_name(c.path), c.ends_in_a_name) << c.path;
    }
}

// A slash is added just where the folder lacks one. When nothing can be replaced, the new name is
// appended, so "a/.." gives "a/../x".
TEST(PathText, JoinAndReplace) {
    EXPECT_EQ(fm::join_path("/a", "b"), "/a/b");
    EXPECT_EQ(fm::join_path("/", "b"), "/b");
    EXPECT_EQ(fm::join_path("/a/", "b"), "/a/b");
    EXPECT_EQ(fm::join_path("", "b"), "b");
    EXPECT_EQ(fm::replace_last_component("/t/readme.txt", "x"), "/t/x");
    EXPECT_EQ(fm::replace_last_component("/t/dir/", "x"), "/t/x");
    EXPECT_EQ(fm::replace_last_component("a", "x"), "x");
    EXPECT_EQ(fm::replace_last_component("/", "x"), "/x");
    EXPECT_EQ(fm::replace_last_component("a/..", "x"), "a/../x");
}

// The last dot splits the name unless it is the first character. "notes." has an empty extension,
// ".profile" has none.
TEST(PathText, StemAndExtension) {
    const struct {
        const char* name;
        const char* stem;
        std::optional<std::string_view> extension;
    } cases[] = {
        {"report.pdf", "report", "pdf"},   {"archive.tar.gz", "archive.tar", "gz"},
        {".profile", ".profile", nullopt}, {"notes.", "notes", ""},
        {"plain", "plain", nullopt},       {"", "", nullopt},
    };
    for (const auto& c : cases) {
        const auto parts = fm::split_name(c.name);
        EXPECT_EQ(parts.stem, c.stem) << c.name;
        EXPECT_EQ(parts.extension, c.extension) << c.name;
    }
}

// A path lies in itself, and letter case counts. "/t/Data2" shares its leading characters with
// "/t/Data" but not the component. Dots and doubled slashes drop out, while ".." is not resolved,
// so "/t/x/../Data/B" counts as outside.
TEST(PathText, LiesInComparesComponents) {
    const struct {
        const char* inner;
        const char* outer;
        bool inside;
    } cases[] = {
        {"/t/Data/Backup", "/t/Data", true},  {"/t/Data", "/t/Data", true},   {"/t//./Data/", "/t/Data", true},
        {"/t/Data2", "/t/Data", false},       {"/t", "/t/Data", false},       {"/t/data/x", "/t/Data", false},
        {"/t/x/../Data/B", "/t/Data", false}, {"t/Data/x", "/t/Data", false}, {"./t/Data", "t", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fm::lies_in(c.inner, c.outer), c.inside) << c.inner << " in " << c.outer;
    }
}

}  // namespace
