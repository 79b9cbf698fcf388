#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where one secret lives: every program that shares it uses the same two names.
struct CredentialKey {
    std::string service;
    std::string account;
};

// Whether a read may ask the user to unlock a locked store. A plain reader on the
// window's thread must not: a prompt would hold the window up.
enum class Unlock { never, may_prompt };

// The operating system's store of secrets. Error texts are the store's own;
// callers never show them to pages.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // The secret text of every entry of the key, none when no entry exists, or the store's error.
    // Other tools may have stored entries of their own under the same key.
    virtual std::expected<std::vector<std::string>, std::string> read(const CredentialKey& key, Unlock unlock) = 0;
    // Leaves exactly one entry of the key, holding this secret: the secret of one entry found
    // is replaced and every other removed, or the entry is created.
    virtual std::expected<void, std::string> write(const CredentialKey& key, std::string_view label,
                                                   const std::string& secret) = 0;
    // Removes every entry of the key; one that does not exist counts as removed.
    virtual std::expected<void, std::string> remove(const CredentialKey& key) = 0;
};

// The Secret Service of the session bus (gnome-keyring, KeePassXC, KWallet).
// Without a reachable service every call fails at once; there is never a file fallback.
std::shared_ptr<CredentialStore> secret_service_store();

}  // namespace platform
