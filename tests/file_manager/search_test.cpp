/*
 * Checks the two commands that walk a tree: the search, which collects matching entries, and the
 * properties, which add up what a folder contains. Both run under caps passed in by the caller, so
 * the tests can reach a cap with a handful of files. A link found on the way is reported or
 * counted but not entered, whereas a link given as the folder for the properties is followed.
 */
#include "file_manager/search.hpp"

#include "file_manager/listing.hpp"
#include "fm_fixture.hpp"

#include <vector>

namespace {

using nlohmann::json;

// Keeps the order of the answer, so a test whose folder holds several entries must sort the names
// or compare counts.
std::vector<std::string> names(const json& answer) {
    std::vector<std::string> found;
    for (const auto& entry : answer.at("entries")) {
        found.push_back(entry.at("name"));
    }
    return found;
}

using FmSearch = FileTree;

TEST_F(FmSearch, MatchesLowerCaseNamesBelowTheRoot) {
    write("s/readme.txt");
    write("s/src/Thread.cs");
    folder("s/Already");
    write("s/other.txt");
    // The query matches inside a name without regard to case: "readme.txt", "Th-read.cs" and
    // "Al-ready". The folder "src" does not match, yet the walk goes through it to reach
    // Thread.cs.
    const auto found = fm::fm_search(path("s"), "READ", std::nullopt, {}, kFileManagerPanel);
    ASSERT_TRUE(found);
    auto matched = names(*found);
    std::ranges::sort(matched);
    EXPECT_EQ(matched, (std::vector<std::string>{"Already", "Thread.cs", "readme.txt"}));
    EXPECT_EQ(found->at("complete"), true);
    // The root's own name never matches, and an empty query matches everything below it.
    EXPECT_EQ(fm::fm_search(path("s"), "", std::nullopt, {}, kFileManagerPanel)->at("entries").size(), 5u);
    // The two matches are "src" and "Thread.cs"; the root "s" would have made a third.
    EXPECT_TRUE(fm::fm_search(path("s"), "s", std::nullopt, {}, kFileManagerPanel)->at("entries").size() == 2u);
}

TEST_F(FmSearch, WalkOrderFollowsTheStack) {
    // One entry per folder, so the reading order does not matter.
    write("w/a/b/leaf");
    const auto found = fm::fm_search(path("w"), "", std::nullopt, {}, kFileManagerPanel);
    ASSERT_TRUE(found);
    EXPECT_EQ(names(*found), (std::vector<std::string>{"a", "b", "leaf"}));
    EXPECT_EQ(found->at("entries")[2].at("path"), path("w/a/b/leaf"));
}

TEST_F(FmSearch, LinksAreMatchedButNotEntered) {
    write("target/inside.txt");
    link("l/link-to-target", path("target"));
    const auto found = fm::fm_search(path("l"), "", std::nullopt, {}, kFileManagerPanel);
    ASSERT_TRUE(found);
    EXPECT_EQ(names(*found), (std::vector<std::string>{"link-to-target"}));
    // The record describes the target, so the link counts as a folder even though inside.txt is
    // not found through it.
    EXPECT_EQ(found->at("entries")[0].at("dir"), true);
}

TEST_F(FmSearch, LimitsAndCaps) {
    for (int i = 0; i < 10; ++i) {
        write("c/f" + std::to_string(i));
    }
    const fm::WalkCaps ten{10, 10};
    const fm::WalkCaps nine{9, 9};
    // "complete" tells whether the walk ended by itself. Reaching the limit ends it at once, so 10
    // files with a limit of 10 are incomplete, while a cap of 10 lets the same 10 through. A limit
    // of 0 stops before the root is read, which is why even a missing root is then incomplete.
    const struct {
        std::string root;
        std::optional<std::uint64_t> limit;
        fm::WalkCaps caps;
        std::size_t entries;
        bool complete;
    } cases[] = {
        {path("c"), std::nullopt, ten, 10, true},
        {path("c"), 10, ten, 10, false},  // the limit reached at the last entry
        {path("c"), 11, ten, 10, true},
        {path("c"), 3, ten, 3, false},
        {path("c"), 0, ten, 0, false},
        {path("missing"), 0, ten, 0, false},
        {path("missing"), std::nullopt, ten, 0, true},
        {path("c"), std::nullopt, nine, 9, false},  // one entry past the cap
    };
    for (const auto& c : cases) {
        const auto found = fm::fm_search(c.root, "f", c.limit, c.caps, kFileManagerPanel);
        ASSERT_TRUE(found);
        // 999 merely stands for "no limit" in the failure message.
        EXPECT_EQ(found->at("entries").size(), c.entries) << c.root << " " << c.limit.value_or(999);
        EXPECT_EQ(found->at("complete"), c.complete) << c.root << " " << c.limit.value_or(999);
    }
}

TEST_F(FmSearch, DefaultLimitIsFiveHundred) {
    for (int i = 0; i < 501; ++i) {
        write("many/n" + std::to_string(i));
    }
    const auto found = fm::fm_search(path("many"), "n", std::nullopt, {}, kFileManagerPanel);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->at("entries").size(), 500u);
    EXPECT_EQ(found->at("complete"), false);
}

using FmProps = FileTree;

TEST_F(FmProps, FolderContents) {
    write("p/a", "12345");
    write("p/sub/b", "678");
    folder("p/sub/empty");
    link("p/link", path("p/sub"));
    const auto props = fm::fm_props(path("p"), {}, kFileManagerPanel);
    ASSERT_TRUE(props);
    const auto link_size = path("p/sub").size();
    // The files are a (5 bytes), b (3) and the link, which counts by the length of its target
    // text. The folders are sub and empty; p itself is not counted.
    EXPECT_EQ(props->at("contains"), (json{{"bytes", 8 + link_size}, {"dirs", 2}, {"files", 3}}));
    EXPECT_EQ(props->dump().substr(0, 12), "{\"contains\":");
    EXPECT_EQ(props->at("name"), "p");

    // A link to a folder walks the target.
    EXPECT_EQ(fm::fm_props(path("p/link"), {}, kFileManagerPanel)->at("contains"),
              (json{{"bytes", 3}, {"dirs", 1}, {"files", 1}}));
    EXPECT_FALSE(fm::fm_props(path("p/a"), {}, kFileManagerPanel)->contains("contains"));
    EXPECT_EQ(fm::fm_props(path("missing"), {}, kFileManagerPanel), std::unexpected("not found"));
}

TEST_F(FmProps, CapStopsCounting) {
    for (int i = 0; i < 5; ++i) {
        write("cap/f" + std::to_string(i), "x");
    }
    // There are 5 files, and the second cap, 3, is the one that stops the count.
    const auto props = fm::fm_props(path("cap"), fm::WalkCaps{10, 3}, kFileManagerPanel);
    ASSERT_TRUE(props);
    EXPECT_EQ(props->at("contains"), (json{{"bytes", 3}, {"dirs", 0}, {"files", 3}}));
}

TEST_F(FmProps, UnreadableFoldersCountNothingAndFailToList) {
    write("locked/x", "data");
    // The user nobody must be able to pass through the root to reach the locked folder.
    ASSERT_EQ(::chmod(root().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path("locked").c_str(), 0), 0);
    const std::string locked = path("locked");
    // Root is not held back by permission bits, so the check runs as another user. Both results
    // are joined into one string, the form in which an answer comes back from there.
    const auto answers = as_nobody([&] {
        const auto props = fm::fm_props(locked, {}, kFileManagerPanel);
        const auto listed = fm::fm_list(locked, kFileManagerPanel);
        return (props ? props->at("contains").dump() : props.error()) + "|" +
               (listed ? listed->dump() : listed.error());
    });
    ::chmod(path("locked").c_str(), 0700);
    if (!answers) {
        GTEST_SKIP() << "cannot run a check as the user nobody here";
    }
    EXPECT_EQ(*answers, R"({"bytes":0,"dirs":0,"files":0}|Permission denied (os error 13))");
}

}  // namespace
