#include "platform/credential_store.hpp"

#include <libsecret/secret.h>

namespace platform {
namespace {

// Items are found by their two attributes alone, so other tools of the family
// (and secret-tool) see the same entry whatever schema name they use.
const SecretSchema* signin_schema() {
    static const SecretSchema schema = [] {
        SecretSchema built{};
        built.name = "io.tolvi.desktop.Credential";
        built.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        built.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        built.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        built.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return built;
    }();
    return &schema;
}

// The table borrows the key's texts, so it must not outlive the key.
GHashTable* attributes_of(const CredentialKey& key) {
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(table, const_cast<char*>("service"), const_cast<char*>(key.service.c_str()));
    g_hash_table_insert(table, const_cast<char*>("account"), const_cast<char*>(key.account.c_str()));
    return table;
}

std::string error_text(const GError* error) {
    return error != nullptr && error->message != nullptr ? error->message : "the credential store failed";
}

class SecretServiceStore final : public CredentialStore {
public:
    std::expected<std::optional<std::string>, std::string> read(const CredentialKey& key, Unlock unlock) override {
        g_autoptr(GHashTable) attributes = attributes_of(key);
        const auto flags = static_cast<SecretSearchFlags>(
            SECRET_SEARCH_LOAD_SECRETS | (unlock == Unlock::may_prompt ? SECRET_SEARCH_UNLOCK : SECRET_SEARCH_NONE));
        g_autoptr(GError) error = nullptr;
        g_autolist(SecretItem)
            items = secret_service_search_sync(nullptr, signin_schema(), attributes, flags, nullptr, &error);
        if (error != nullptr) {
            return std::unexpected(error_text(error));
        }
        if (items == nullptr) {
            return std::optional<std::string>();
        }
        auto* item = static_cast<SecretItem*>(items->data);
        std::expected<std::optional<std::string>, std::string> answer = std::unexpected(
            std::string("the credential store is locked"));
        if (secret_item_get_locked(item) == FALSE) {
            if (g_autoptr(SecretValue) value = secret_item_get_secret(item); value != nullptr) {
                const gchar* text = secret_value_get_text(value);
                answer = text == nullptr ? std::unexpected(std::string("the stored secret is not text"))
                                         : std::expected<std::optional<std::string>, std::string>(std::string(text));
            } else {
                answer = std::unexpected(std::string("the stored secret could not be loaded"));
            }
        }
        return answer;
    }

    std::expected<void, std::string> write(const CredentialKey& key, std::string_view label,
                                           const std::string& secret) override {
        g_autoptr(GHashTable) attributes = attributes_of(key);
        const std::string label_text(label);
        g_autoptr(GError) error = nullptr;
        const gboolean stored = secret_password_storev_sync(signin_schema(), attributes, SECRET_COLLECTION_DEFAULT,
                                                            label_text.c_str(), secret.c_str(), nullptr, &error);
        if (stored == FALSE) {
            return std::unexpected(error_text(error));
        }
        return {};
    }

    std::expected<void, std::string> remove(const CredentialKey& key) override {
        g_autoptr(GHashTable) attributes = attributes_of(key);
        g_autoptr(GError) error = nullptr;
        (void)secret_password_clearv_sync(signin_schema(), attributes, nullptr, &error);
        // FALSE without an error means there was nothing to remove.
        if (error != nullptr) {
            return std::unexpected(error_text(error));
        }
        return {};
    }
};

}  // namespace

std::shared_ptr<CredentialStore> secret_service_store() {
    static const std::shared_ptr<CredentialStore> store = std::make_shared<SecretServiceStore>();
    return store;
}

}  // namespace platform
