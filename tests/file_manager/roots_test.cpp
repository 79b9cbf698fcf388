/*
 * Checks the places and drives offered as starting points, and the two parsers that feed on system
 * text. The tests point HOME and XDG_CONFIG_HOME at a temporary tree, so the folders of the user
 * who runs them play no part. The parsers take their input as strings and need no such setup.
 */
#include "file_manager/roots.hpp"

#include "fm_fixture.hpp"
#include "platform/places.hpp"

#include <cstdlib>
#include <optional>

namespace {

using nlohmann::json;

// Sets or clears one environment variable for the life of the object.
class ScopedEnv {
public:
    // The old value is copied into a string first, because setenv may invalidate the pointer that
    // getenv returned.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        set(value);
    }
    // A copy would restore the variable a second time, at the end of its own life.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() { set(old_); }

private:
    void set(const std::optional<std::string>& value) const {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // Just the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name_;
    // Empty when the variable was not set, which makes the destructor unset it instead of leaving
    // it as "".
    std::optional<std::string> old_;
};

using FmRoots = FileTree;

TEST_F(FmRoots, PlacesWithTheEnglishNames) {
    const ScopedEnv home("HOME", root());
    const ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    folder("Documents");
    folder("Music");
    write("Videos");  // a file is no place
    const auto roots = fm::fm_roots(kFileManagerPanel);
    ASSERT_TRUE(roots);
    EXPECT_EQ(roots->at("places"), (json{{{"id", "home"}, {"path", root()}},
                                         {{"id", "documents"}, {"path", path("Documents")}},
                                         {{"id", "music"}, {"path", path("Music")}}}));
    EXPECT_EQ(roots->at("sep"), "/");
    // Just the first drive is compared, as further ones depend on what the machine has mounted.
    EXPECT_EQ(roots->at("drives")[0], (json{{"name", "/"}, {"path", "/"}}));
}

TEST_F(FmRoots, PlacesFromUserDirs) {
    const ScopedEnv home("HOME", root());
    const ScopedEnv config("XDG_CONFIG_HOME", path("conf"));
    folder("Desktop");
    // Both Desktop and Schreibtisch exist, so the answer shows that the configured name wins over
    // the English one. Downloads exists too, yet does not stand in for the place that the
    // configuration turns off.
    folder("Schreibtisch");
    folder("Bilder");
    folder("Downloads");
    write("conf/user-dirs.dirs",
          "# written by xdg-user-dirs-update\n"
          "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
          "XDG_PICTURES_DIR=\"" +
              path("Bilder") +
              "\"\n"
              "XDG_DOWNLOAD_DIR=\"$HOME/\"\n");
    const auto roots = fm::fm_roots(kFileManagerPanel);
    ASSERT_TRUE(roots);
    // The download place points at home, which turns it off.
    EXPECT_EQ(roots->at("places"), (json{{{"id", "home"}, {"path", root()}},
                                         {{"id", "desktop"}, {"path", path("Schreibtisch")}},
                                         {{"id", "pictures"}, {"path", path("Bilder")}}}));
}

TEST_F(FmRoots, WithoutHome) {
    const ScopedEnv home("HOME", std::nullopt);
    const ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    folder("Desktop");
    // Without a home the place is the relative path "Desktop", which is looked up from the current
    // folder. That folder belongs to the whole process, so it is put back before an ASSERT can
    // leave the test.
    const std::string old_folder = std::filesystem::current_path();
    std::filesystem::current_path(root());
    const auto roots = fm::fm_roots(kFileManagerPanel);
    std::filesystem::current_path(old_folder);
    ASSERT_TRUE(roots);
    EXPECT_EQ(roots->at("places"), (json{{{"id", "home"}, {"path", ""}}, {{"id", "desktop"}, {"path", "Desktop"}}}));
}

TEST(FmRootsGate, RefusedElsewhere) {
    EXPECT_EQ(fm::fm_roots("https://h/app/terminal"),
              std::unexpected("file commands are only available in the File Manager app"));
}

TEST(UserDirs, Parse) {
    // An escaped quote loses its backslash, and blanks around the name and value are ignored.
    // Relative values are dropped, quoted or not, and "$HOMEX" is not taken for "$HOME" with more
    // text.
    const auto dirs = platform::parse_user_dirs(
        "XDG_MUSIC_DIR=\"$HOME/Mu\\\"sik\"\n"
        "  XDG_VIDEOS_DIR = \"/srv/videos\"  \n"
        "XDG_DOCUMENTS_DIR=relative\n"
        "XDG_TEMPLATES_DIR=\"Vorlagen\"\n"
        "XDG_DESKTOP_DIR=\"$HOMEX\"\n",
        "/home/u");
    EXPECT_EQ(dirs, (std::map<std::string, std::string, std::less<>>{{"XDG_MUSIC_DIR", "/home/u/Mu\"sik"},
                                                                     {"XDG_VIDEOS_DIR", "/srv/videos"}}));
}

TEST(UserMountPoints, FromMountinfo) {
    const char* text =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 8:17 / /media/u/USB\\040STICK rw shared:20 - vfat /dev/sdb1 rw\n"
        "41 22 8:33 / /run/media/u/Backup rw shared:21 - ext4 /dev/sdc1 rw\n"
        "42 22 8:49 / /mnt/data rw shared:22 - xfs /dev/sdd1 rw\n"
        "43 22 0:50 / /mnt rw shared:23 - tmpfs tmpfs rw\n"
        "44 22 0:51 / /home/u/media/x rw shared:24 - ext4 /dev/sde1 rw\n"
        "45 40 8:17 / /media/u/USB\\040STICK rw shared:25 - vfat /dev/sdb1 rw\n"
        "garbage\n";
    // mountinfo writes a space as the octal \040. The stick mounted twice appears once, "/mnt"
    // itself is no entry though "/mnt/data" is, and "/home/u/media/x" shows that "media" counts
    // just at the start of the path.
    EXPECT_EQ(platform::user_mount_points(text),
              (std::vector<std::string>{"/media/u/USB STICK", "/run/media/u/Backup", "/mnt/data"}));
}

}  // namespace
