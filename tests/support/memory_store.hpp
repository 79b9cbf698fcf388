#pragma once

#include "platform/credential_store.hpp"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace test_support {

// A credential store in memory whose calls can be made to fail, for the paths
// that a real Secret Service cannot be made to take on demand.
class MemoryStore final : public platform::CredentialStore {
public:
    bool fail_read = false;
    bool fail_write = false;
    bool fail_remove = false;

    [[nodiscard]] std::expected<platform::StoredSecrets, std::string> read(const platform::CredentialKey& key,
                                                                           platform::Unlock) override {
        std::lock_guard lock(mutex_);
        if (fail_read) {
            return std::unexpected(std::string("read failed"));
        }
        const auto found = secrets_.find(name(key));
        if (found == secrets_.end()) {
            return platform::StoredSecrets{};
        }
        return platform::StoredSecrets{{found->second}, {}};
    }

    [[nodiscard]] std::expected<platform::LeftEntries, std::string> write(const platform::CredentialKey& key,
                                                                          std::string_view,
                                                                          const std::string& secret) override {
        std::lock_guard lock(mutex_);
        if (fail_write) {
            return std::unexpected(std::string("write failed"));
        }
        secrets_[name(key)] = secret;
        return platform::LeftEntries{};
    }

    [[nodiscard]] std::expected<platform::LeftEntries, std::string> remove(
        const platform::CredentialKey& key) override {
        std::lock_guard lock(mutex_);
        if (fail_remove) {
            return std::unexpected(std::string("remove failed"));
        }
        secrets_.erase(name(key));
        return platform::LeftEntries{};
    }

    // The stored text, or nothing.
    std::optional<std::string> secret(const std::string& service = "tolvi.desktop.signin",
                                      const std::string& account = "shared") const {
        std::lock_guard lock(mutex_);
        const auto found = secrets_.find(service + "\n" + account);
        return found == secrets_.end() ? std::nullopt : std::optional<std::string>(found->second);
    }

private:
    static std::string name(const platform::CredentialKey& key) { return key.service + "\n" + key.account; }

    mutable std::mutex mutex_;
    std::map<std::string, std::string> secrets_;
};

}  // namespace test_support
