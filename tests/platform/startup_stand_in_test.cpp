/*
 * Checks how desktop autostart files become startup records and which folders are searched for
 * them. Folders are passed in order of precedence, so a user's file decides over a system file of
 * the same name. The tests build small trees of .desktop files, or set the XDG variables for the
 * length of one call.
 */
#include "platform/linux/startup_stand_in.hpp"

#include "support/fifo_feeder.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using nlohmann::ordered_json;

namespace {

// extra is appended as it is, so it has to be whole lines that each end in a newline.
std::string entry(const std::string& name, const std::string& exec, const std::string& extra = "") {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + extra;
}

// The user's removed.desktop is hidden and takes the system one with it, so neither is listed.
// agent stays although it is switched off, and nameless falls back to its file name with a null
// command. The text file and the file without a group are skipped.
TEST(AutostartEntries, UserFilesHideSystemFiles) {
    test_support::TempFolder tree;
    tree.write("user/sync.desktop", entry("My Sync", "sync-client --user %U"));
    tree.write("user/removed.desktop", entry("Removed", "gone", "Hidden=true\n"));
    tree.write("system/sync.desktop", entry("System Sync", "sync-client"));
    tree.write("system/removed.desktop", entry("Removed", "removed-daemon"));
    tree.write("system/agent.desktop", entry("مدیر شبکه", "nm-applet", "X-GNOME-Autostart-enabled=false\n"));
    tree.write("system/nameless.desktop", "[Desktop Entry]\nType=Application\n");
    tree.write("system/notes.txt", entry("Not a desktop file", "x"));
    tree.write("system/broken.desktop", "no group here\n");

    // The flag marks a user's folder: its entries carry the given user name, the others null.
    const std::vector<platform::AutostartFolder> folders = {{tree.path("user"), true}, {tree.path("system"), false}};
    EXPECT_EQ(
        platform::autostart_entries(folders, "alice"),
        ordered_json::array({
            {{"Name", "My Sync"},
             {"Command", "sync-client --user %U"},
             {"Location", tree.path("user")},
             {"User", "alice"}},
            {{"Name", "مدیر شبکه"}, {"Command", "nm-applet"}, {"Location", tree.path("system")}, {"User", nullptr}},
            {{"Name", "nameless"}, {"Command", nullptr}, {"Location", tree.path("system")}, {"User", nullptr}},
        }));
}

TEST(AutostartEntries, AFifoNamedLikeAnEntryIsPassedOver) {
    test_support::TempFolder tree;
    tree.write("user/sync.desktop", entry("My Sync", "sync-client"));
    // Opening a FIFO to read normally blocks until a writer comes, so one such file could hang the
    // listing. fed() tells whether a reader ever opened it.
    const test_support::FifoFeeder fifo(tree.path("user/x.desktop"), entry("From a FIFO", "fifo"));

    const auto entries = platform::autostart_entries({{tree.path("user"), true}}, "alice");
    EXPECT_FALSE(fifo.fed()) << "the reader waited for a writer";
    ASSERT_EQ(entries.size(), 1u) << entries.dump();
    EXPECT_EQ(entries[0]["Name"], "My Sync");
}

TEST(AutostartFolders, FollowTheXdgVariables) {
    const char* saved_home = std::getenv("XDG_CONFIG_HOME");
    const char* saved_dirs = std::getenv("XDG_CONFIG_DIRS");
    // Copied before setenv, which may invalidate the pointers that getenv returned.
    const std::string home = saved_home ? saved_home : "";
    const std::string dirs = saved_dirs ? saved_dirs : "";
    ::setenv("XDG_CONFIG_HOME", "/home/a/.cfg", 1);
    ::setenv("XDG_CONFIG_DIRS", "/etc/xdg:relative:/opt/xdg", 1);
    const auto folders = platform::autostart_folders();
    // Restored before the first ASSERT, which would leave the test early. A variable that was
    // unset is unset again, not left empty.
    saved_home ? ::setenv("XDG_CONFIG_HOME", home.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
    saved_dirs ? ::setenv("XDG_CONFIG_DIRS", dirs.c_str(), 1) : ::unsetenv("XDG_CONFIG_DIRS");
    // One folder comes from XDG_CONFIG_HOME and two from XDG_CONFIG_DIRS, whose relative entry is
    // ignored.
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0].path, "/home/a/.cfg/autostart");
    EXPECT_TRUE(folders[0].user);
    EXPECT_EQ(folders[1].path, "/etc/xdg/autostart");
    EXPECT_EQ(folders[2].path, "/opt/xdg/autostart");
    EXPECT_FALSE(folders[2].user);
}

}  // namespace
