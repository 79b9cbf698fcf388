/*
 * Checks the sign-in at program start, which refreshes the shared session, stores the new refresh
 * token and then asks for a ticket to hand on. When a step fails it returns a reason for the
 * program's own sign-in instead, and the log names that reason. The tests check how each failure
 * treats the stored record, and that the sign-out marker is taken in before the lock.
 */
#include "signin/startup_signin.hpp"

#include "shared_signin/device_lock.hpp"
#include "shared_signin/signout_marker.hpp"
#include "signin_fixture.hpp"

namespace signin {
namespace {

using nlohmann::json;

class StartupSignin : public SigninFixture {};

const std::string kNewToken = "fedcba9876543210";
// No user id comes with a refresh, so the renewed record must keep the old one, u1.
const json kRefreshed = {{"token", "new-access"}, {"refreshToken", kNewToken}};
const json kTicket = {{"ticket", "ticket-0123456789"}};

// Returns all that one run wrote to stderr; comparing it whole makes an extra line fail the test.
std::string run_and_log(const std::function<void()>& run) {
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

TEST_F(StartupSignin, OutcomesTable) {
    // An empty word means success, that is, no reason for an own sign-in. record_renewed is looked
    // at only when record_kept is true.
    struct Row {
        std::string name;
        json script;
        std::string word;
        bool record_kept;
        bool record_renewed = false;
        std::size_t requests = 0;
    };
    // A refusal, 401 or 403, deletes the record, even one renewed a moment before; the other
    // failures keep it. The 500 and 503 rows carry valid tokens in the body to show that the
    // status decides. In the failing ticket row the new token is kept: it is stored before the
    // ticket is asked for, so the next start can use it.
    const Row rows[] = {
        {"refused refresh",
         {{"/api/auth/refresh", {{{"status", 401}, {"json", nullptr}}}}},
         "refused",
         false,
         false,
         1},
        {"failing server",
         {{"/api/auth/refresh", {{{"status", 500}, {"json", kRefreshed}}}}},
         "offline",
         true,
         false,
         1},
        {"unavailable server",
         {{"/api/auth/refresh", {{{"status", 503}, {"json", kRefreshed}}}}},
         "offline",
         true,
         false,
         1},
        {"reply without refreshToken",
         {{"/api/auth/refresh", {{{"status", 200}, {"json", {{"token", "a"}}}}}}},
         "offline",
         true,
         false,
         1},
        {"short new refresh token",
         {{"/api/auth/refresh", {{{"status", 200}, {"json", {{"token", "a"}, {"refreshToken", "short"}}}}}}},
         "no-vault",
         true,
         false,
         1},
        {"refused ticket",
         {{"/api/auth/refresh", {{{"status", 200}, {"json", kRefreshed}}}},
          {"/api/sso/ticket", {{{"status", 403}, {"json", nullptr}}}}},
         "refused",
         false,
         false,
         2},
        {"failing ticket",
         {{"/api/auth/refresh", {{{"status", 200}, {"json", kRefreshed}}}},
          {"/api/sso/ticket", {{{"status", 502}, {"json", nullptr}}}}},
         "offline",
         true,
         true,
         2},
        {"renewed",
         {{"/api/auth/refresh", {{{"status", 200}, {"json", kRefreshed}}}},
          {"/api/sso/ticket", {{{"status", 200}, {"json", kTicket}}}}},
         "",
         true,
         true,
         2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        store_record();
        panel_->script(row.script);
        std::optional<OwnSigninReason> reason;
        const std::string log = run_and_log([&] { reason = startup_signin(context()); });
        EXPECT_EQ(reason ? std::string(reason_word(*reason)) : std::string(), row.word);
        EXPECT_EQ(log, row.word.empty() ? "[tolvi-signin] start: shared session \u2192 ticket hand-off\n"
                                        : "[tolvi-signin] start: own sign-in (" + row.word + ")\n");
        EXPECT_EQ(stored().has_value(), row.record_kept);
        if (row.record_kept) {
            const auto record = shared_signin::parse_shared_record(*stored());
            ASSERT_TRUE(record.has_value());
            EXPECT_EQ(record->user_id, "u1");
            EXPECT_EQ(record->refresh_token, row.record_renewed ? kNewToken : kToken);
        }
        const auto seen = panel_->requests();
        ASSERT_EQ(seen.size(), row.requests);
        EXPECT_EQ(seen[0]["body"], R"({"refreshToken":"0123456789abcdef"})");
        if (seen.size() > 1) {
            EXPECT_EQ(seen[1]["headers"]["authorization"], "Bearer new-access");
        }
        EXPECT_TRUE(lock_gone());
    }
}

TEST_F(StartupSignin, NoRecordBusyAndFailingStore) {
    panel_->reply("/api/auth/refresh", 200, kRefreshed);
    EXPECT_EQ(startup_signin(context()), OwnSigninReason::no_record);
    store_->fail_read = true;
    EXPECT_EQ(startup_signin(context()), OwnSigninReason::no_vault);
    store_->fail_read = false;

    store_record();
    store_->fail_write = true;
    EXPECT_EQ(startup_signin(context()), OwnSigninReason::no_vault);
    EXPECT_EQ(stored(), kRecord);
    store_->fail_write = false;
    // One request for three starts: without a readable record nothing is sent, and only the start
    // with the failing write got as far as the refresh.
    EXPECT_EQ(panel_->requests().size(), 1U);

    auto unreachable = context();
    unreachable.client.endpoint.origin = "https://localhost:1";
    EXPECT_EQ(startup_signin(unreachable), OwnSigninReason::offline);
    EXPECT_EQ(stored(), kRecord);

    // The marker is taken in before the lock, whatever follows.
    const auto marker = shared_signin::mark_signed_out(dir());
    auto held = shared_signin::acquire_device_lock(dir(), std::chrono::seconds(1));
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(startup_signin(context()), OwnSigninReason::busy);
    // Even the busy start took in the marker, so a later sync_signout will not clear the window
    // for a sign-out that came before this start.
    EXPECT_EQ(last_signout_seen.load(), marker);
    EXPECT_EQ(stored(), kRecord);
}

TEST_F(StartupSignin, OffDoesNothingButSayItIsOff) {
    test_support::EnvGuard off("TOLVI_SHARED_SIGNIN", " 0 \n");
    (void)shared_signin::mark_signed_out(dir());
    // run_startup_signin is given no context and finds the folder by itself, so the variable
    // points it at the test's marker.
    test_support::EnvGuard folder("TOLVI_SIGNIN_DIR", dir());
    EXPECT_EQ(run_and_log(run_startup_signin), "[tolvi-signin] start: off\n");
    // A marker exists, yet the value stays 0: when off, the start does not take it in.
    EXPECT_EQ(last_signout_seen.load(), 0);
}

class LockedLogin : public LockedLoginFixture {};

TEST_F(LockedLogin, TheStartRenewsTheUnlockedRecord) {
    test_support::plant_record(kRecord, "", "session");
    panel_->script({{"/api/auth/refresh", {{{"status", 200}, {"json", kRefreshed}}}},
                    {"/api/sso/ticket", {{{"status", 200}, {"json", kTicket}}}}});
    std::optional<OwnSigninReason> reason;
    const std::string log = run_and_log([&] { reason = startup_signin(keyring_context()); });
    // gtest evaluates the streamed part only when the check fails, so reason is read only when it
    // holds a value.
    EXPECT_FALSE(reason.has_value()) << reason_word(*reason);
    EXPECT_EQ(log, kReadAndWritePassOver + "[tolvi-signin] start: shared session \u2192 ticket hand-off\n");
    const auto record = kept_record();
    ASSERT_TRUE(record.has_value());
    // The locked record has the same refresh token as kNewToken; the user id u1 proves that the
    // unlocked one was renewed.
    EXPECT_EQ(record->user_id, "u1");
    EXPECT_EQ(record->refresh_token, kNewToken);
    // Two entries: the locked one that was passed over and the renewed one, which took the place
    // of the old record instead of adding a third.
    EXPECT_EQ(test_support::record_entries(), 2U);
    EXPECT_EQ(panel_->requests().size(), 2U);
}

}  // namespace
}  // namespace signin
