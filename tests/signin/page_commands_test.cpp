/*
 * Calls the page commands directly with a flag for the own page, a context and a recording window,
 * and checks answers, log lines, requests, the stored record and window resets together. Mint
 * trades an access token for a ticket and the ticket for a session, which becomes the shared
 * record; share starts from a ticket it is given. Forget signs out, and forget here also resets
 * this window.
 */
#include "signin/page_commands.hpp"

#include "shared_signin/device_lock.hpp"

#include "shared_signin/signout_marker.hpp"
#include "signin_fixture.hpp"
#include "support/keyring_tools.hpp"

namespace signin {
namespace {

using nlohmann::json;

class PageCommands : public SigninFixture {
protected:
    static constexpr std::string_view kPanel = "https://panel.tolvi.test/app/system-monitor?standalone=1";
    RecordingWindow window_;
};

const json kTicket = {{"ticket", "ticket-0123456789"}};
// The user is u2, not the u1 of kRecord, so a test can tell a newly written record from the one
// stored before.
const json kSession = {{"user", {{"id", "u2"}}}, {"token", "ignored"}, {"refreshToken", "fedcba9876543210"}};

// Flattens both outcomes to text: a JSON true becomes true, an error stays its bare word. A JSON
// string would come with quotes, so it cannot pass for an error word.
std::string word_of(const framework::Answer& answer) {
    return answer ? answer->dump() : answer.error();
}

TEST_F(PageCommands, OtherPagesAreRefusedButForgetWorks) {
    // With a record in place, a no can only come from the page flag.
    store_record();
    EXPECT_EQ(word_of(signin_state(false, context())), "no");
    EXPECT_EQ(word_of(signin_mint(false, context(), "a")), "no");
    EXPECT_EQ(word_of(signin_share(false, context(), "t")), "no");
    EXPECT_EQ(word_of(signin_forget_here(false, context(), window_, kPanel)), "no");
    EXPECT_EQ(window_.clears(), 0);
    EXPECT_TRUE(panel_->requests().empty());
    EXPECT_EQ(word_of(signin_state(true, context())), R"({"signed_in":true})");
    panel_->reply("/api/auth/logout", 200, nullptr);
    EXPECT_EQ(word_of(signin_forget(context())), "true");
    EXPECT_EQ(word_of(signin_state(true, context())), R"({"signed_in":false})");
}

TEST_F(PageCommands, SwitchedOffAnswersFalseAndForgetHereStillResets) {
    test_support::EnvGuard off("TOLVI_SHARED_SIGNIN", " 0 ");
    store_record();
    EXPECT_EQ(word_of(signin_state(true, context())), R"({"signed_in":false})");
    EXPECT_EQ(word_of(signin_mint(true, context(), "a")), "false");
    EXPECT_EQ(word_of(signin_share(true, context(), "t")), "false");
    EXPECT_EQ(word_of(signin_forget(context())), "false");
    // Being off stops the sign-out but not the reset: the window is cleared and sent to kPanel,
    // while the record and the server stay untouched.
    EXPECT_EQ(word_of(signin_forget_here(true, context(), window_, kPanel)), "false");
    EXPECT_EQ(window_.clears(), 1);
    EXPECT_EQ(window_.loads(), std::vector<std::string>{std::string(kPanel)});
    EXPECT_TRUE(panel_->requests().empty());
    EXPECT_EQ(stored(), kRecord);
}

TEST_F(PageCommands, MintAndShareKeepTheSessionAsTheRecord) {
    panel_->script({{"/api/sso/ticket", {{{"status", 200}, {"json", kTicket}}}},
                    {"/api/sso/client-session", {{{"status", 200}, {"json", kSession}}}}});
    testing::internal::CaptureStderr();
    EXPECT_EQ(word_of(signin_mint(true, context(), " access ")), "true");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[tolvi-signin] mint: shared record written\n");
    auto record = shared_signin::parse_shared_record(stored().value_or(""));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->user_id, "u2");
    EXPECT_EQ(record->refresh_token, "fedcba9876543210");
    const auto seen = panel_->requests();
    ASSERT_EQ(seen.size(), 2U);
    // The token goes out untrimmed, hence the two spaces: one after Bearer and one from the token
    // itself. Blanks count only when there is nothing else, which gives bad-token.
    EXPECT_EQ(seen[0]["headers"]["authorization"], "Bearer  access ");
    EXPECT_EQ(seen[1]["body"], R"({"ticket":"ticket-0123456789"})");
    EXPECT_TRUE(lock_gone());

    // Puts the u1 record back, so that the last check shows that share wrote a new one.
    store_record();
    panel_->reply("/api/sso/client-session", 200, kSession);
    testing::internal::CaptureStderr();
    EXPECT_EQ(word_of(signin_share(true, context(), "page-ticket")), "true");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[tolvi-signin] adopt: shared record written\n");
    EXPECT_EQ(panel_->requests().size(), 1U);
    EXPECT_NE(stored(), kRecord);
}

TEST_F(PageCommands, FailuresAnswerTheirWordAndLeaveTheRecord) {
    struct Row {
        std::string name;
        json script;
        std::string access;
        std::string word;
    };
    // The rows fail step by step: before any request, at the ticket, at its reply, at the session,
    // and at last when the five-letter refresh token is too short to be kept. That one gives
    // no-vault, the word of a store failure, although the server answered 200.
    const Row rows[] = {
        {"blank token", json::object(), " \t ", "bad-token"},
        {"refused ticket", {{"/api/sso/ticket", {{{"status", 401}, {"json", nullptr}}}}}, "a", "refused"},
        {"no ticket", {{"/api/sso/ticket", {{{"status", 200}, {"json", json::object()}}}}}, "a", "bad-reply"},
        {"failing session",
         {{"/api/sso/ticket", {{{"status", 200}, {"json", kTicket}}}},
          {"/api/sso/client-session", {{{"status", 500}, {"json", nullptr}}}}},
         "a",
         "unavailable"},
        {"short refresh token",
         {{"/api/sso/ticket", {{{"status", 200}, {"json", kTicket}}}},
          {"/api/sso/client-session",
           {{{"status", 200}, {"json", {{"user", {{"id", "u2"}}}, {"token", "t"}, {"refreshToken", "short"}}}}}}},
         "a",
         "no-vault"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        store_record();
        panel_->script(row.script);
        testing::internal::CaptureStderr();
        EXPECT_EQ(word_of(signin_mint(true, context(), row.access)), row.word);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[tolvi-signin] mint: " + row.word + "\n");
        EXPECT_EQ(stored(), kRecord);
        EXPECT_TRUE(lock_gone());
    }
    EXPECT_EQ(word_of(signin_share(true, context(), "")), "bad-ticket");
    auto unreachable = context();
    unreachable.client.endpoint.origin = "https://localhost:1";
    EXPECT_EQ(word_of(signin_mint(true, unreachable, "a")), "unavailable");

    // Stays held to the end of the test, so cases that need the lock must come before it.
    auto held = shared_signin::acquire_device_lock(dir(), std::chrono::seconds(1));
    EXPECT_EQ(word_of(signin_mint(true, context(), "a")), "busy");
    EXPECT_EQ(word_of(signin_forget(context())), "busy");
    EXPECT_EQ(stored(), kRecord);
}

TEST_F(PageCommands, ForgetHereSignsOutThenResetsTheWindowOnce) {
    testing::internal::CaptureStderr();
    // No record gives false, which is still a finished sign-out: the marker rises and the window
    // is reset.
    EXPECT_EQ(word_of(signin_forget_here(true, context(), window_, kPanel)), "false");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[tolvi-signin] forget: no record\n[tolvi-signin] forget: this app clears its cookies now\n");
    const auto marker = shared_signin::read_signed_out_at(dir());
    EXPECT_GT(marker, 0);
    // The command notes its own marker as seen; otherwise the next sync_signout would clear and
    // load the window a second time.
    EXPECT_EQ(last_signout_seen.load(), marker);
    EXPECT_EQ(window_.loads(), std::vector<std::string>{std::string(kPanel)});
    // The watch does not act on this program's own sign-out again.
    EXPECT_TRUE(sync_signout(window_, kPanel, dir()));
    EXPECT_EQ(window_.clears(), 1);

    // The store is empty by now, so no-vault shows that removal is tried even when no record was
    // found. A failed sign-out does not reset the window, and the count stays 1.
    store_->fail_remove = true;
    EXPECT_EQ(word_of(signin_forget_here(true, context(), window_, kPanel)), "no-vault");
    EXPECT_EQ(window_.clears(), 1);
}

class LockedLogin : public LockedLoginFixture {};

TEST_F(LockedLogin, StateMintAndForgetWorkOnTheUnlockedRecord) {
    test_support::plant_record(kRecord, "", "session");
    panel_->script({{"/api/sso/ticket", {{{"status", 200}, {"json", kTicket}}}},
                    {"/api/sso/client-session", {{{"status", 200}, {"json", kSession}}}},
                    {"/api/auth/logout", {{{"status", 200}, {"json", nullptr}}}}});
    testing::internal::CaptureStderr();
    EXPECT_EQ(word_of(signin_state(true, keyring_context())), R"({"signed_in":true})");
    EXPECT_EQ(word_of(signin_mint(true, keyring_context(), "access")), "true");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              kReadAndWritePassOver + "[tolvi-signin] mint: shared record written\n");
    const auto record = kept_record();
    ASSERT_TRUE(record.has_value());
    // The locked login record carries the same refresh token as kSession, so the user id has to
    // tell the two apart: u2 here, stale there.
    EXPECT_EQ(record->user_id, "u2");
    EXPECT_EQ(test_support::record_entries(), 2U);

    EXPECT_EQ(word_of(signin_forget(keyring_context())), "true");
    const auto seen = panel_->requests();
    ASSERT_EQ(seen.size(), 3U);
    EXPECT_EQ(seen[2]["body"], R"({"everywhere":true,"refreshToken":"fedcba9876543210"})");
    // Only the session entry was removed; the locked one stays, and the state below does not count
    // it as a sign-in.
    EXPECT_EQ(test_support::record_entries(), 1U);
    EXPECT_EQ(word_of(signin_state(true, keyring_context())), R"({"signed_in":false})");
}

}  // namespace
}  // namespace signin
