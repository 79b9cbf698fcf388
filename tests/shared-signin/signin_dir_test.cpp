/*
 * Checks the file rules that the sign-in state rests on: how the folder is chosen from the
 * environment, who may own and write to it, how the sign-out marker is parsed and raised, and how
 * the lock file is taken, waited for, judged stale and released. The tests work on real files in
 * temporary folders. A lock's age comes from its file time, so set_age replaces long waits.
 */
#include "shared_signin/signin_dir.hpp"
#include "shared_signin/device_lock.hpp"
#include "shared_signin/signout_marker.hpp"

#include "support/env_guard.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace shared_signin {
namespace {

using namespace std::chrono_literals;

std::string read_file(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Backdates the entry itself, not a link's target. The nanoseconds are set to 0, so an entry may
// be up to one second older than asked: 5s gives 5 to 6 seconds. A failing ASSERT leaves only this
// helper; the calling test goes on.
void set_age(const std::string& path, std::chrono::seconds age) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const timespec times[2] = {{now.tv_sec - age.count(), 0}, {now.tv_sec - age.count(), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST(SigninDir, ComesFromTheEnvironment) {
    EXPECT_EQ(home_hash(""), "84222325");
    // FNV-1a 64 of "a" is af63dc4c8601ec8c; the low 32 bits are the hash.
    EXPECT_EQ(home_hash("a"), "8601ec8c");

    struct Case {
        std::optional<std::string> chosen, runtime, home, tmpdir;
        std::string expected;
    };
    // The first non-empty source wins: the chosen folder as it is, then the runtime folder, then
    // TMPDIR, the last two with a suffix made from the HOME hash. An unset HOME and one that is
    // not valid UTF-8 both give 84222325, the hash of empty text.
    const Case cases[] = {
        {"/x/chosen", "/run/user/1", "/home/a", std::nullopt, "/x/chosen"},
        {"", "/run/user/1", "/home/a", std::nullopt, "/run/user/1/tolvi-signin-" + home_hash("/home/a")},
        {std::nullopt, "", std::nullopt, "/var/tmpx", "/var/tmpx/tolvi-signin-84222325"},
        {std::nullopt, std::nullopt, "/home/\xff", "/var/tmpx", "/var/tmpx/tolvi-signin-84222325"},
    };
    test_support::TempFolder temporary;
    for (auto c : cases) {
        if (c.tmpdir) {
            c.tmpdir = temporary.root();
            c.expected.replace(0, std::string("/var/tmpx").size(), temporary.root());
        }
        test_support::EnvGuard chosen("TOLVI_SIGNIN_DIR", c.chosen);
        test_support::EnvGuard runtime("XDG_RUNTIME_DIR", c.runtime);
        test_support::EnvGuard home("HOME", c.home);
        test_support::EnvGuard tmpdir("TMPDIR", c.tmpdir);
        EXPECT_EQ(signin_dir(), c.expected);
    }
}

TEST(SigninDir, OnlyAPrivateFolderOfThisUserIsUsed) {
    test_support::TempFolder tree;
    const std::string dir = tree.path("signin");
    ASSERT_TRUE(open_signin_dir(dir, true).has_value());
    struct stat info {};
    ASSERT_EQ(::stat(dir.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700U);

    // A folder others may write to, or a link planted in its place, is refused.
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    EXPECT_FALSE(open_signin_dir(dir, true).has_value());
    EXPECT_FALSE(acquire_device_lock(dir, 0ms).has_value());
    // The mode is put right again first, so that the link alone causes the next refusal.
    ASSERT_EQ(::chmod(dir.c_str(), 0700), 0);
    tree.link("planted", dir);
    EXPECT_FALSE(open_signin_dir(tree.path("planted"), true).has_value());
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(dir.c_str(), 12345, 12345), 0);
        EXPECT_FALSE(open_signin_dir(dir, true).has_value());
    }
}

TEST(SignoutMarker, ParsesOneSignedNumber) {
    // Blanks around the number are trimmed and one sign is allowed, then only digits may follow.
    // INT64_MAX parses, while 9223372036854775808, one more, gives nothing instead of wrapping.
    const std::pair<std::string, std::optional<std::int64_t>> cases[] = {
        {" 42\n", 42},
        {"+7", 7},
        {"-5", -5},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"4.2", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"1e3", std::nullopt},
        {"+-1", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parse_marker(text), expected) << text;
    }
}

TEST(SignoutMarker, GrowsAndIsNeverFollowedThroughALink) {
    test_support::TempFolder tree;
    const std::string dir = tree.path("signin");
    EXPECT_EQ(read_signed_out_at(dir), 0);
    const auto first = mark_signed_out(dir);
    EXPECT_EQ(read_signed_out_at(dir), first);
    EXPECT_EQ(read_file(dir + "/signed-out-at"), std::to_string(first));

    // With a marker one hour ahead, the clock alone would lower it. mark_signed_out then takes the
    // old value plus one, so a reader looking for a larger number still sees a new sign-out.
    const std::int64_t future = now_ms() + 3600000;
    tree.write("signin/signed-out-at", " " + std::to_string(future) + "\n");
    EXPECT_EQ(mark_signed_out(dir), future + 1);
    EXPECT_EQ(read_signed_out_at(dir), future + 1);

    // A planted link is read as no marker and replaced, never written through.
    tree.write("victim", "keep");
    tree.link("signin/signed-out-at", tree.path("victim"));
    EXPECT_EQ(read_signed_out_at(dir), 0);
    (void)mark_signed_out(dir);
    EXPECT_EQ(read_file(tree.path("victim")), "keep");
    EXPECT_GT(read_signed_out_at(dir), 0);
}

TEST(DeviceLock, HoldsThePidAndIsGoneAfterRelease) {
    test_support::TempFolder tree;
    const std::string dir = tree.path("a/b/signin");
    {
        auto lock = acquire_device_lock(dir, 3s);
        ASSERT_TRUE(lock.has_value());
        EXPECT_EQ(read_file(dir + "/device.lock"), std::to_string(::getpid()));
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/device.lock"));
}

TEST(DeviceLock, FreshLockMakesBusyAfterTheTimeoutAndStaleOneIsTaken) {
    test_support::TempFolder tree;
    const std::string dir = tree.path("signin");
    tree.write("signin/device.lock", "1");
    ::chmod(dir.c_str(), 0700);
    set_age(dir + "/device.lock", 5s);
    const auto started = std::chrono::steady_clock::now();
    // Five seconds is still fresh, so the call keeps trying for its 300ms and then reports busy.
    auto busy = acquire_device_lock(dir, 300ms);
    ASSERT_FALSE(busy.has_value());
    EXPECT_TRUE(busy.error().busy);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);

    set_age(dir + "/device.lock", 21s);
    const auto again = std::chrono::steady_clock::now();
    auto taken = acquire_device_lock(dir, 300ms);
    ASSERT_TRUE(taken.has_value());
    // At 21 seconds the lock counts as stale and is taken at once; the 200ms limit proves that the
    // timeout was not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - again, 200ms);
}

TEST(DeviceLock, StaleLockThatCannotBeRemovedIsWaitedOut) {
    test_support::TempFolder tree;
    const std::string dir = tree.path("signin");
    std::filesystem::create_directories(dir + "/device.lock/inside");
    ::chmod(dir.c_str(), 0700);
    // A non-empty folder sits where the lock file belongs, so a plain delete fails. The age is set
    // last because creating the inner folder renews the outer one's time.
    set_age(dir + "/device.lock", 21s);
    auto lock = acquire_device_lock(dir, 200ms);
    ASSERT_FALSE(lock.has_value());
    EXPECT_TRUE(lock.error().busy);
}

TEST(DeviceLock, HolderPastTheStaleTimeLeavesTheNewHoldersLock) {
    test_support::TempFolder tree;
    const std::string dir = tree.path("signin");
    auto first = acquire_device_lock(dir, 3s);
    ASSERT_TRUE(first.has_value());
    set_age(dir + "/device.lock", 21s);
    auto second = acquire_device_lock(dir, 3s);
    ASSERT_TRUE(second.has_value());
    // Both locks were taken by this process, so the file holds the same pid for either. Release
    // must therefore tell its own file from its successor's by something other than that text.
    first->release();
    EXPECT_TRUE(std::filesystem::exists(dir + "/device.lock"));
    second->release();
    EXPECT_FALSE(std::filesystem::exists(dir + "/device.lock"));
}

TEST(DeviceLock, TwoProcessesTakeItInTurn) {
    test_support::TempFolder tree;
    const std::string dir = tree.path("signin");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto lock = acquire_device_lock(dir, 3s);
        const char held = lock ? 'y' : 'n';
        (void)!::write(ready[1], &held, 1);
        std::this_thread::sleep_for(600ms);
        // _exit runs no destructors, so the lock has to be released by hand; it also keeps the
        // child from deleting the temporary folder that the parent still uses.
        lock->release();
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    EXPECT_EQ(read_file(dir + "/device.lock"), std::to_string(child));
    EXPECT_FALSE(acquire_device_lock(dir, 100ms).has_value());

    const auto started = std::chrono::steady_clock::now();
    auto lock = acquire_device_lock(dir, 3s);
    ASSERT_TRUE(lock.has_value());
    // The child sleeps 600ms after reporting and the parent has spent about 100ms in the failed
    // try, so some 500ms are left; asking for 200ms leaves room for delays.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);
    EXPECT_EQ(read_file(dir + "/device.lock"), std::to_string(::getpid()));
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace shared_signin
