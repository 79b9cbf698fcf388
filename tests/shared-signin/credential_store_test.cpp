#include "shared_signin/shared_record.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace shared_signin {
namespace {

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            out += buffer;
        }
        ::pclose(pipe);
    }
    return out;
}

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
    EXPECT_EQ(run("secret-tool lookup service tolvi.desktop.signin account shared"), text);

    // A second write replaces the one entry.
    ASSERT_TRUE(write_shared_record(config, R"({"v":2})").has_value());
    EXPECT_EQ(run("secret-tool lookup service tolvi.desktop.signin account shared"), R"({"v":2})");
    EXPECT_FALSE(read_shared_record(config)->has_value());

    ASSERT_TRUE(delete_shared_record(config).has_value());
    EXPECT_EQ(run("secret-tool lookup service tolvi.desktop.signin account shared"), "");
}

std::size_t entries_of_the_record() {
    const std::string found = run("secret-tool search --all service tolvi.desktop.signin account shared 2>&1");
    std::size_t count = 0;
    for (std::size_t at = found.find("[/"); at != std::string::npos; at = found.find("[/", at + 1)) {
        ++count;
    }
    return count;
}

// A record stored by another tool: secret-tool, as the README shows, and a family program
// under a schema name of its own.
void plant(const std::string& text, const std::string& more_attributes = "") {
    run("printf %s '" + text + "' | secret-tool store --label=planted service tolvi.desktop.signin account shared " +
        more_attributes);
}

TEST(SecretServiceStore, ReadsTheNewestOfRecordsOtherToolsStoredAndAWriteLeavesOneEntry) {
    if (std::getenv("TL_KEYRING") == nullptr) {
        GTEST_SKIP() << "needs the private keyring of run_with_keyring.sh";
    }
    const StoreConfig config = store_config();
    ASSERT_TRUE(delete_shared_record(config).has_value());
    plant(R"({"v":1,"user_id":"older","refresh_token":"0123456789abcdef","updated_at":100})");
    plant(R"({"v":1,"user_id":"newer","refresh_token":"fedcba9876543210","updated_at":200})",
          "xdg:schema org.example.Other");
    plant(R"({"v":1,"user_id":"oldest","refresh_token":"0123456789abcdef","updated_at":50})",
          "xdg:schema io.tolvi.desktop.Credential");
    ASSERT_EQ(entries_of_the_record(), 3U);
    const auto read = read_shared_record(config, platform::Unlock::never);
    ASSERT_TRUE(read.has_value() && read->has_value());
    EXPECT_EQ((*read)->user_id, "newer");

    const std::string text = shared_record_json(*shared_record_new("u1", "0123456789abcdefXYZ"));
    ASSERT_TRUE(write_shared_record(config, text).has_value());
    EXPECT_EQ(entries_of_the_record(), 1U);
    EXPECT_EQ(run("secret-tool lookup service tolvi.desktop.signin account shared"), text);
    EXPECT_EQ((*read_shared_record(config))->refresh_token, "0123456789abcdefXYZ");
    ASSERT_TRUE(delete_shared_record(config).has_value());
    EXPECT_EQ(entries_of_the_record(), 0U);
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
