/*
 * Runs sign_out against a loopback panel, an in-memory store and a temporary folder, then checks
 * the traces it leaves: the logout request, the stored record, the marker file and the lock file.
 * The panel is shared by the suite, while each test gets its own folder and store. A last test
 * maps network errors to the words that callers see.
 */
#include "shared_signin/sign_out.hpp"
#include "shared_signin/device_lock.hpp"
#include "shared_signin/signout_marker.hpp"

#include "support/fake_panel.hpp"
#include "support/memory_store.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace shared_signin {
namespace {

using namespace std::chrono_literals;

const std::string kRecord = R"({"v":1,"user_id":"u1","refresh_token":"0123456789abcdef","updated_at":1})";

class SignOut : public testing::Test {
protected:
    static void SetUpTestSuite() { panel_ = new test_support::FakePanel(); }
    static void TearDownTestSuite() { delete panel_; }

    SigninContext context() {
        SigninContext built = signin_context(tree_.path("signin"));
        // The tests keep store_ themselves, so they can set its failures and look at the secret
        // after sign_out has returned.
        built.store.backend = store_;
        built.client.endpoint = {panel_->origin(), panel_->certificate()};
        built.lock_timeout = 300ms;
        return built;
    }

    static test_support::FakePanel* panel_;
    test_support::TempFolder tree_;
    std::shared_ptr<test_support::MemoryStore> store_ = std::make_shared<test_support::MemoryStore>();
};
test_support::FakePanel* SignOut::panel_ = nullptr;

TEST_F(SignOut, WithARecordTellsTheServerDeletesAndMarks) {
    // A 401 ends like a 200: the record goes, the marker rises and the answer is true.
    for (const int status : {200, 401}) {
        panel_->reply("/api/auth/logout", status, nullptr);
        (void)store_->write({"tolvi.desktop.signin", "shared"}, "", kRecord);
        const auto before = read_signed_out_at(tree_.path("signin"));
        EXPECT_EQ(sign_out(context()), true);
        EXPECT_FALSE(store_->secret().has_value());
        // The value before is 0 in the first round and the first round's marker in the second, so
        // the marker must grow even if both rounds fall in one millisecond.
        EXPECT_GT(read_signed_out_at(tree_.path("signin")), before);
        const auto seen = panel_->requests();
        ASSERT_EQ(seen.size(), 1U);
        EXPECT_EQ(seen[0]["body"], R"({"everywhere":true,"refreshToken":"0123456789abcdef"})");
        EXPECT_FALSE(std::filesystem::exists(tree_.path("signin/device.lock")));
    }
}

TEST_F(SignOut, WithoutARecordOrNetworkStillRaisesTheMarker) {
    panel_->reply("/api/auth/logout", 200, nullptr);
    SigninContext offline = context();
    offline.client.endpoint.origin = "https://localhost:1";
    // False means that no record was found; it is a success, not an error.
    EXPECT_EQ(sign_out(offline), false);
    EXPECT_GT(read_signed_out_at(tree_.path("signin")), 0);
    EXPECT_TRUE(panel_->requests().empty());
}

TEST_F(SignOut, HeldLockOrFailingStoreChangeNothing) {
    (void)store_->write({"tolvi.desktop.signin", "shared"}, "", kRecord);
    {
        // The lock is held only in this block; kept longer, it would turn the no-vault answers
        // below into busy.
        auto held = acquire_device_lock(tree_.path("signin"), 1s);
        ASSERT_TRUE(held.has_value());
        const auto result = sign_out(context());
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().word(), "busy");
    }
    EXPECT_EQ(store_->secret(), kRecord);
    EXPECT_EQ(read_signed_out_at(tree_.path("signin")), 0);

    store_->fail_read = true;
    EXPECT_EQ(sign_out(context()).error().word(), "no-vault");
    store_->fail_read = false;
    // Reading works again here, so this failure comes from the removal alone.
    store_->fail_remove = true;
    EXPECT_EQ(sign_out(context()).error().word(), "no-vault");
    EXPECT_FALSE(std::filesystem::exists(tree_.path("signin/device.lock")));
}

TEST(SigninError, NetErrorsTurnIntoWords) {
    EXPECT_EQ(SigninError::from(NetError::Refused).word(), "refused");
    EXPECT_EQ(SigninError::from(NetError::Refused).kind(), SigninError::Kind::Refused);
    EXPECT_EQ(SigninError::from(NetError::Unavailable).word(), "unavailable");
    EXPECT_EQ(SigninError::from(NetError::BadReply).word(), "bad-reply");
}

}  // namespace
}  // namespace shared_signin
