#include "shared_signin/shared_record.hpp"
#include "shared_signin/sign_out.hpp"
#include "shared_signin/signout_marker.hpp"

#include "support/fake_panel.hpp"
#include "support/keyring_tools.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace shared_signin {
namespace {

using test_support::command_output;
using test_support::plant_record;
using test_support::record_entries;

// Runs on a private session bus with an unlocked gnome-keyring (see run_with_keyring.sh).
TEST(SecretServiceStore, WritesReadsAndDeletesWhereOtherToolsFindIt) {
    if (std::getenv("TL_KEYRING") == nullptr) {
        GTEST_SKIP() << "needs the private keyring of run_with_keyring.sh";
    }
    const StoreConfig config = store_config();
    ASSERT_TRUE(delete_shared_record(config).has_value());
    auto none = read_shared_record(config, platform::Unlock::never);
    ASSERT_TRUE(none.has_value()) << none.error();
    EXPECT_FALSE(none->has_value());
    EXPECT_TRUE(delete_shared_record(config).has_value());

    const auto record = shared_record_new("u1", "0123456789abcdef");
    const std::string text = shared_record_json(*record);
    ASSERT_TRUE(write_shared_record(config, text).has_value());
    const auto read = read_shared_record(config, platform::Unlock::never);
    ASSERT_TRUE(read.has_value() && read->has_value());
    EXPECT_EQ((*read)->user_id, "u1");
    EXPECT_EQ(command_output("secret-tool lookup service tolvi.desktop.signin account shared"), text);

    // A second write replaces the one entry.
    ASSERT_TRUE(write_shared_record(config, R"({"v":2})").has_value());
    EXPECT_EQ(command_output("secret-tool lookup service tolvi.desktop.signin account shared"), R"({"v":2})");
    EXPECT_FALSE(read_shared_record(config)->has_value());

    ASSERT_TRUE(delete_shared_record(config).has_value());
    EXPECT_EQ(command_output("secret-tool lookup service tolvi.desktop.signin account shared"), "");
}

TEST(SecretServiceStore, ReadsTheNewestOfRecordsOtherToolsStoredAndAWriteLeavesOneEntry) {
    if (std::getenv("TL_KEYRING") == nullptr) {
        GTEST_SKIP() << "needs the private keyring of run_with_keyring.sh";
    }
    const StoreConfig config = store_config();
    ASSERT_TRUE(delete_shared_record(config).has_value());
    plant_record(R"({"v":1,"user_id":"older","refresh_token":"0123456789abcdef","updated_at":100})");
    plant_record(R"({"v":1,"user_id":"newer","refresh_token":"fedcba9876543210","updated_at":200})",
                 "xdg:schema org.example.Other");
    plant_record(R"({"v":1,"user_id":"oldest","refresh_token":"0123456789abcdef","updated_at":50})",
                 "xdg:schema io.tolvi.desktop.Credential");
    ASSERT_EQ(record_entries(), 3U);
    const auto read = read_shared_record(config, platform::Unlock::never);
    ASSERT_TRUE(read.has_value() && read->has_value());
    EXPECT_EQ((*read)->user_id, "newer");

    const std::string text = shared_record_json(*shared_record_new("u1", "0123456789abcdefXYZ"));
    ASSERT_TRUE(write_shared_record(config, text).has_value());
    EXPECT_EQ(record_entries(), 1U);
    EXPECT_EQ(command_output("secret-tool lookup service tolvi.desktop.signin account shared"), text);
    EXPECT_EQ((*read_shared_record(config))->refresh_token, "0123456789abcdefXYZ");
    ASSERT_TRUE(delete_shared_record(config).has_value());
    EXPECT_EQ(record_entries(), 0U);
}

const std::string kLookup = "secret-tool lookup service tolvi.desktop.signin account shared";
const std::string kFresh = R"({"v":1,"user_id":"fresh","refresh_token":"0123456789abcdef","updated_at":100})";

// The login keyring holds a record of its own and is locked, as a screen lock leaves it, and
// the unlocked session collection holds the valid record. The suite has a keyring of its own
// (CMakeLists.txt), since nothing unlocks the login keyring again without a prompt.
class LockedLogin : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::getenv("TL_KEYRING") == nullptr) {
            return;
        }
        plant_record(R"({"v":1,"user_id":"stale","refresh_token":"fedcba9876543210","updated_at":900})");
        test_support::lock_login_keyring();
    }

    void SetUp() override {
        if (std::getenv("TL_KEYRING") == nullptr) {
            GTEST_SKIP() << "needs the private keyring of run_with_keyring.sh";
        }
        // secret-tool clears what is unlocked, which leaves the locked entry alone.
        command_output("secret-tool clear service tolvi.desktop.signin account shared");
        ASSERT_EQ(record_entries(), 1U);
    }

    const StoreConfig config_ = store_config();
};

TEST_F(LockedLogin, ReadWriteAndDeleteWorkOnTheUnlockedEntry) {
    plant_record(kFresh, "", "session");
    testing::internal::CaptureStderr();
    for (const auto unlock : {platform::Unlock::never, platform::Unlock::may_prompt}) {
        const auto read = read_shared_record(config_, unlock);
        ASSERT_TRUE(read.has_value()) << read.error();
        ASSERT_TRUE(read->has_value());
        EXPECT_EQ((*read)->user_id, "fresh");
    }
    const std::string text = shared_record_json(*shared_record_new("u2", "0123456789abcdefXYZ"));
    const auto written = write_shared_record(config_, text);
    EXPECT_TRUE(written.has_value()) << written.error();
    EXPECT_EQ(command_output(kLookup), text);
    EXPECT_EQ(record_entries(), 2U);
    const auto deleted = delete_shared_record(config_);
    EXPECT_TRUE(deleted.has_value()) << deleted.error();
    EXPECT_EQ(record_entries(), 1U);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[tolvi-signin] read: locked entries passed over: 1\n"
              "[tolvi-signin] read: locked entries passed over: 1\n"
              "[tolvi-signin] write: locked entries passed over: 1\n"
              "[tolvi-signin] delete: locked entries passed over: 1\n");
}

TEST_F(LockedLogin, WithOnlyTheLockedEntryEveryCallFails) {
    // The prompt that may_prompt asks for has no display to show on, as when a user dismisses it.
    EXPECT_FALSE(read_shared_record(config_, platform::Unlock::never).has_value());
    EXPECT_FALSE(read_shared_record(config_, platform::Unlock::may_prompt).has_value());
    EXPECT_FALSE(write_shared_record(config_, kFresh).has_value());
    EXPECT_FALSE(delete_shared_record(config_).has_value());
    EXPECT_EQ(record_entries(), 1U);
}

TEST_F(LockedLogin, SignOutTellsTheServerTheUnlockedRecordAndRemovesIt) {
    plant_record(kFresh, "", "session");
    test_support::FakePanel panel;
    panel.reply("/api/auth/logout", 200, nullptr);
    test_support::TempFolder tree;
    SigninContext context = signin_context(tree.path("signin"));
    context.client.endpoint = {panel.origin(), panel.certificate()};
    EXPECT_EQ(sign_out(context), true);
    const auto seen = panel.requests();
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0]["body"], R"({"everywhere":true,"refreshToken":"0123456789abcdef"})");
    EXPECT_EQ(record_entries(), 1U);
    EXPECT_GT(read_signed_out_at(tree.path("signin")), 0);
}

// Many records of another tool under the key, each with an attribute of its own, as a script
// run in a loop leaves them.
void plant_many(int count) {
    static const SecretSchema schema = [] {
        SecretSchema built{};
        built.name = "org.example.Planted";
        built.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        built.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        built.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        built.attributes[2] = {"n", SECRET_SCHEMA_ATTRIBUTE_STRING};
        built.attributes[3] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return built;
    }();
    for (int n = 0; n < count; ++n) {
        g_autoptr(GError) error = nullptr;
        const std::string number = std::to_string(n);
        ASSERT_TRUE(secret_password_store_sync(&schema, SECRET_COLLECTION_DEFAULT, "planted", kFresh.c_str(), nullptr,
                                               &error, "service", "tolvi.desktop.signin", "account", "shared", "n",
                                               number.c_str(), nullptr))
            << error->message;
    }
}

// The process that owns the Secret Service's name on the bus, or 0.
pid_t secret_service_pid() {
    const std::string reply = command_output(
        "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
        "org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null");
    const auto at = reply.find("uint32 ");
    return at == std::string::npos ? 0 : static_cast<pid_t>(std::stol(reply.substr(at + 7)));
}

// Ends the service, and one that the bus starts again in its place; a daemon is gone once
// its name is.
void end_secret_service() {
    for (pid_t pid = secret_service_pid(); pid != 0; pid = secret_service_pid()) {
        ::kill(pid, SIGTERM);
        while (secret_service_pid() == pid) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

// Watches the calls that remove items from the keyring, from a monitor of the bus.
class DeleteWatch {
public:
    DeleteWatch()
        : pipe_(::popen("sh -c 'echo $$; exec dbus-monitor --session "
                        "type=method_call,interface=org.freedesktop.Secret.Item,member=Delete' 2>&1",
                        "r")) {
        pid_ = std::stoi(next_line().value_or("0"));
        // The monitor has taken its place once the bus takes its name away.
        for (auto line = next_line(); line && line->find("member=NameLost") == std::string::npos; line = next_line()) {
        }
    }
    DeleteWatch(const DeleteWatch&) = delete;
    DeleteWatch& operator=(const DeleteWatch&) = delete;
    ~DeleteWatch() {
        ::kill(pid_, SIGTERM);
        ::pclose(pipe_);
    }

    // False when the monitor ended first.
    [[nodiscard]] bool wait_for_deletes(int count) {
        for (int seen = 0; seen < count;) {
            const auto line = next_line();
            if (!line) {
                return false;
            }
            seen += line->find("member=Delete") != std::string::npos ? 1 : 0;
        }
        return true;
    }

private:
    std::optional<std::string> next_line() {
        char buffer[1024];
        if (std::fgets(buffer, sizeof buffer, pipe_) == nullptr) {
            return std::nullopt;
        }
        return std::string(buffer);
    }

    std::FILE* pipe_;
    pid_t pid_ = 0;
};

// The keyring ends while a write removes the stale entries: the suite has a keyring of its own.
TEST(EndingKeyring, AWriteWhoseSecretIsStoredSucceedsAndTheNextWriteRemovesWhatWasLeft) {
    if (std::getenv("TL_KEYRING") == nullptr) {
        GTEST_SKIP() << "needs the private keyring of run_with_keyring.sh";
    }
    const StoreConfig config = store_config();
    plant_many(300);
    ASSERT_EQ(record_entries(), 300U);
    const std::string text = shared_record_json(*shared_record_new("u2", "0123456789abcdefXYZ"));

    DeleteWatch deletes;
    testing::internal::CaptureStderr();
    std::expected<void, std::string> written;
    std::thread writer([&] { written = write_shared_record(config, text); });
    const bool removing = deletes.wait_for_deletes(3);
    end_secret_service();
    writer.join();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(removing) << "the bus monitor ended";
    EXPECT_TRUE(written.has_value()) << written.error();
    EXPECT_NE(log.find("[tolvi-signin] write: stale entries left for the next write: "), std::string::npos) << log;

    // The same keyring comes back, unlocked: the secret was kept, and the rest goes at the next write.
    secret_service_disconnect();
    end_secret_service();
    command_output("printf %s test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1");
    const auto read = read_shared_record(config, platform::Unlock::never);
    ASSERT_TRUE(read.has_value() && read->has_value());
    EXPECT_EQ((*read)->user_id, "u2");
    EXPECT_GT(record_entries(), 1U);
    ASSERT_TRUE(write_shared_record(config, text).has_value());
    EXPECT_EQ(record_entries(), 1U);
}

// Runs with a session bus address where nothing listens.
TEST(SecretServiceStore, WithoutAServiceEveryCallFails) {
    if (std::getenv("TL_NO_VAULT") == nullptr) {
        GTEST_SKIP() << "needs a dead session bus address";
    }
    const StoreConfig config = store_config();
    EXPECT_FALSE(read_shared_record(config).has_value());
    EXPECT_FALSE(write_shared_record(config, "{}").has_value());
    EXPECT_FALSE(delete_shared_record(config).has_value());
}

}  // namespace
}  // namespace shared_signin
