/*
 * Checks that sync_signout acts once on a newer sign-out marker: it clears the window's data,
 * loads the panel address and remembers the marker in last_signout_seen. That value outlives a
 * single test, so the fixture sets it back to 0 before each one. The last test covers which values
 * of the switch variable count as off.
 */
#include "signin/signout_watch.hpp"
#include "signin/shared_switch.hpp"

#include "shared_signin/signout_marker.hpp"
#include "signin_fixture.hpp"

#include <thread>

namespace signin {
namespace {

constexpr std::string_view kPanel = "https://panel.tolvi.test/app/system-monitor";

class SignoutWatch : public testing::Test {
protected:
    void SetUp() override { last_signout_seen = 0; }
    std::string dir() const { return tree_.path("signin"); }

    test_support::TempFolder tree_;
    RecordingWindow window_;
};

TEST_F(SignoutWatch, ANewerMarkerIsActedOnOnce) {
    // A marker present at start was taken in by the start-up sign-in.
    last_signout_seen = shared_signin::mark_signed_out(dir());
    EXPECT_TRUE(sync_signout(window_, kPanel, dir()));
    EXPECT_EQ(window_.clears(), 0);

    (void)shared_signin::mark_signed_out(dir());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(sync_signout(window_, kPanel, dir()));
    // The call before took the new marker in as seen, so this one finds nothing newer and adds
    // neither a clear nor a log line.
    EXPECT_TRUE(sync_signout(window_, kPanel, dir()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[tolvi-signin] signed out elsewhere: clearing this app's cookies and showing the sign-in wall\n");
    EXPECT_EQ(window_.clears(), 1);
    EXPECT_EQ(window_.loads(), std::vector<std::string>{std::string(kPanel)});
}

TEST_F(SignoutWatch, WatcherAndFocusHookTogetherActOnce) {
    for (int round = 0; round < 20; ++round) {
        (void)shared_signin::mark_signed_out(dir());
        std::atomic<bool> go{false};
        const auto pass = [&] {
            while (!go) {
            }
            (void)sync_signout(window_, kPanel, dir());
        };
        std::thread watcher(pass);
        std::thread focus(pass);
        go = true;
        watcher.join();
        focus.join();
        // A new marker each round allows exactly one clear, whichever thread gets there first: 1
        // after round 0, 20 after round 19.
        EXPECT_EQ(window_.clears(), round + 1);
    }
}

TEST_F(SignoutWatch, EndsWithTheWindowAndSkipsAnAddressThatDoesNotParse) {
    (void)shared_signin::mark_signed_out(dir());
    // An address that does not parse costs only the load; the data is still cleared.
    EXPECT_TRUE(sync_signout(window_, "not an address", dir()));
    EXPECT_EQ(window_.clears(), 1);
    EXPECT_TRUE(window_.loads().empty());
    window_.alive = false;
    // No newer marker is waiting here, so false comes from the closed window alone.
    EXPECT_FALSE(sync_signout(window_, kPanel, dir()));
    (void)shared_signin::mark_signed_out(dir());
    EXPECT_FALSE(sync_signout(window_, kPanel, dir()));
}

TEST(SharedSwitch, OnlyZeroTurnsItOff) {
    // Blanks are trimmed, then only the exact text 0 turns it off; 00, false and empty text leave
    // it on.
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {std::nullopt, true}, {"0", false},    {" 0 \n", false}, {"", true},
        {"00", true},         {"false", true}, {"1", true},      {"\xff", true},
    };
    for (const auto& [value, on] : cases) {
        test_support::EnvGuard guard("TOLVI_SHARED_SIGNIN", value);
        EXPECT_EQ(shared_signin_enabled(), on) << value.value_or("(unset)");
    }
}

}  // namespace
}  // namespace signin
