#pragma once

#include "shared_signin/sign_out.hpp"
#include "signin/last_signout.hpp"
#include "signin/signout_watch.hpp"

#include "support/env_guard.hpp"
#include "support/fake_panel.hpp"
#include "support/keyring_tools.hpp"
#include "support/memory_store.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

// A window that records what a sign-out asked of it.
class RecordingWindow final : public signin::ResettableWindow {
public:
    std::atomic<bool> alive{true};

    bool exists() const override { return alive; }
    bool clear_data_and_load(std::optional<std::string> url) override {
        std::lock_guard lock(mutex_);
        ++clears_;
        if (url) {
            loads_.push_back(*url);
        }
        return alive;
    }
    int clears() const {
        std::lock_guard lock(mutex_);
        return clears_;
    }
    std::vector<std::string> loads() const {
        std::lock_guard lock(mutex_);
        return loads_;
    }

private:
    mutable std::mutex mutex_;
    int clears_ = 0;
    std::vector<std::string> loads_;
};

// One loopback panel for the suite; per test a memory store, a sign-in folder and the switch on.
class SigninFixture : public testing::Test {
protected:
    static inline const std::string kToken = "0123456789abcdef";
    static inline const std::string kRecord =
        R"({"v":1,"user_id":"u1","refresh_token":"0123456789abcdef","updated_at":1})";

    static void SetUpTestSuite() { panel_ = new test_support::FakePanel(); }
    static void TearDownTestSuite() { delete panel_; }
    void SetUp() override {
        signin::last_signout_seen = 0;
        panel_->script(nlohmann::json::object());
    }

    shared_signin::SigninContext context() const {
        auto built = shared_signin::signin_context(dir());
        built.store.backend = store_;
        built.client.endpoint = {panel_->origin(), panel_->certificate()};
        built.lock_timeout = std::chrono::milliseconds(300);
        return built;
    }
    std::string dir() const { return tree_.path("signin"); }
    bool lock_gone() const { return !std::filesystem::exists(dir() + "/device.lock"); }
    void store_record(const std::string& text = kRecord) const {
        (void)store_->write({"tolvi.desktop.signin", "shared"}, "", text);
    }
    std::optional<std::string> stored() const { return store_->secret(); }

    static test_support::FakePanel* panel_;
    test_support::TempFolder tree_;
    std::shared_ptr<test_support::MemoryStore> store_ = std::make_shared<test_support::MemoryStore>();
    test_support::EnvGuard switch_on_{"TOLVI_SHARED_SIGNIN", std::nullopt};
};
inline test_support::FakePanel* SigninFixture::panel_ = nullptr;

// The login keyring holds a record of its own and is locked, as a screen lock leaves it, and the
// tests put the valid record into the unlocked session collection. A suite of this fixture runs
// on a keyring of its own (CMakeLists.txt), since nothing unlocks the login keyring again without a prompt.
class LockedLoginFixture : public SigninFixture {
protected:
    static inline const std::string kReadAndWritePassOver =
        "[tolvi-signin] read: locked entries passed over: 1\n[tolvi-signin] write: locked entries passed over: 1\n";

    static void SetUpTestSuite() {
        SigninFixture::SetUpTestSuite();
        if (std::getenv("TL_KEYRING") != nullptr) {
            test_support::plant_record(
                R"({"v":1,"user_id":"stale","refresh_token":"fedcba9876543210","updated_at":9})");
            test_support::lock_login_keyring();
        }
    }
    void SetUp() override {
        if (std::getenv("TL_KEYRING") == nullptr) {
            GTEST_SKIP() << "needs the private keyring of run_with_keyring.sh";
        }
        SigninFixture::SetUp();
    }
    shared_signin::SigninContext keyring_context() const {
        auto built = context();
        built.store = shared_signin::store_config();
        return built;
    }
    // The record in the keyring now, as a plain reader sees it.
    static std::optional<shared_signin::SharedRecord> kept_record() {
        const auto read = shared_signin::read_shared_record(shared_signin::store_config(), platform::Unlock::never);
        return read ? *read : std::nullopt;
    }
};
