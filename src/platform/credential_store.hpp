#pragma once

#include <cstddef>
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

// Entries of a key that a call left as they were. An entry in a locked part of the store
// is passed over whenever unlocked entries of the key were found, so that one locked
// keyring neither hides nor blocks a record kept in another.
struct LeftEntries {
    std::size_t locked = 0;
    // Entries that a write could not remove once the secret was stored, and the store's reason.
    std::size_t stale = 0;
    std::string stale_reason;
};

struct StoredSecrets {
    std::vector<std::string> secrets;
    LeftEntries left;
};

// The operating system's store of secrets. Error texts are the store's own;
// callers never show them to pages. A call fails on a locked store only when no
// entry of the key is unlocked, nor unlocked by the user where a prompt is allowed.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // The secret text of every unlocked entry of the key, none when no entry exists, or the store's error.
    // Other tools may have stored entries of their own under the same key.
    [[nodiscard]] virtual std::expected<StoredSecrets, std::string> read(const CredentialKey& key, Unlock unlock) = 0;
    // Leaves one unlocked entry of the key holding this secret: the secret of one entry found is
    // replaced and every other unlocked one removed, or the entry is created. Once the secret is
    // stored the write has succeeded; an entry that will not go is left for the next write.
    [[nodiscard]] virtual std::expected<LeftEntries, std::string> write(const CredentialKey& key,
                                                                        std::string_view label,
                                                                        const std::string& secret) = 0;
    // Removes every unlocked entry of the key; one that does not exist counts as removed.
    [[nodiscard]] virtual std::expected<LeftEntries, std::string> remove(const CredentialKey& key) = 0;
};

// The Secret Service of the session bus (gnome-keyring, KeePassXC, KWallet).
// Without a reachable service every call fails at once; there is never a file fallback.
std::shared_ptr<CredentialStore> secret_service_store();

}  // namespace platform
