#pragma once

#include "platform/credential_store.hpp"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace shared_signin {

// The one sign-in that every program of the family shares.
struct SharedRecord {
    std::uint8_t v = 1;
    std::string user_id;
    std::string refresh_token;
    std::int64_t updated_at = 0;
};

// Where the record lives in the credential store, and the store that holds it.
struct StoreConfig {
    std::string service;
    std::string account;
    std::shared_ptr<platform::CredentialStore> backend;
};

// service "tolvi.desktop.signin", account "shared", in the session's Secret Service.
StoreConfig store_config();

// Whether some byte lies outside the token68 set (letters, digits and "+-./=_~").
bool has_non_token68(std::string_view bytes);

// A record of the current time, or nothing when either text breaks its rule.
std::optional<SharedRecord> shared_record_new(std::string_view user_id, std::string_view refresh_token);

// Compact JSON with the members v, user_id, refresh_token, updated_at in that order; empty on failure.
std::string shared_record_json(const SharedRecord& record);

// Reads a stored text: an object with the four members in any order (unknown ones
// skipped, updated_at optional), or an array of three or four values in field order.
// Anything else, a repeated member or a record that breaks a rule gives nothing.
std::optional<SharedRecord> parse_shared_record(std::string_view text);

// A valid record, nothing when none is stored or the stored one is unusable, or the store's error.
// Of several stored records the valid one of the latest updated_at is read; entries in a
// locked collection are passed over (and logged) while unlocked ones are found.
[[nodiscard]] std::expected<std::optional<SharedRecord>, std::string> read_shared_record(
    const StoreConfig& config, platform::Unlock unlock = platform::Unlock::may_prompt);
// Leaves one unlocked entry holding the text, whichever tool stored the entries found. Once the
// text is stored the write has succeeded: a stale entry that will not go is logged and left.
[[nodiscard]] std::expected<void, std::string> write_shared_record(const StoreConfig& config, const std::string& text);
// Deletes every unlocked entry; one that does not exist counts as deleted.
[[nodiscard]] std::expected<void, std::string> delete_shared_record(const StoreConfig& config);

}  // namespace shared_signin
