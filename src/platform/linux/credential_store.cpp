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

struct HashTableFree {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableFree>;

// The table borrows the key's texts, so it must not outlive the key.
Attributes attributes_of(const CredentialKey& key) {
    Attributes table(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(table.get(), const_cast<char*>("service"), const_cast<char*>(key.service.c_str()));
    g_hash_table_insert(table.get(), const_cast<char*>("account"), const_cast<char*>(key.account.c_str()));
    return table;
}

std::string take_error_text(GError* error) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : "the credential store failed";
    g_clear_error(&error);
    return text;
}

void unref_item(gpointer item) {
    g_object_unref(item);
}

class SecretServiceStore final : public CredentialStore {
public:
    std::expected<std::optional<std::string>, std::string> read(const CredentialKey& key, Unlock unlock) override {
        const Attributes attributes = attributes_of(key);
        const auto flags = static_cast<SecretSearchFlags>(
            SECRET_SEARCH_LOAD_SECRETS | (unlock == Unlock::may_prompt ? SECRET_SEARCH_UNLOCK : SECRET_SEARCH_NONE));
        GError* error = nullptr;
        GList* items = secret_service_search_sync(nullptr, signin_schema(), attributes.get(), flags, nullptr, &error);
        if (error != nullptr) {
            return std::unexpected(take_error_text(error));
        }
        if (items == nullptr) {
            return std::optional<std::string>();
        }
        auto* item = static_cast<SecretItem*>(items->data);
        std::expected<std::optional<std::string>, std::string> answer = std::unexpected(
            std::string("the credential store is locked"));
        if (secret_item_get_locked(item) == FALSE) {
            if (SecretValue* value = secret_item_get_secret(item); value != nullptr) {
                const gchar* text = secret_value_get_text(value);
                answer = text == nullptr ? std::unexpected(std::string("the stored secret is not text"))
                                         : std::expected<std::optional<std::string>, std::string>(std::string(text));
                secret_value_unref(value);
            } else {
                answer = std::unexpected(std::string("the stored secret could not be loaded"));
            }
        }
        g_list_free_full(items, unref_item);
        return answer;
    }

    std::expected<void, std::string> write(const CredentialKey& key, std::string_view label,
                                           const std::string& secret) override {
        const Attributes attributes = attributes_of(key);
        const std::string label_text(label);
        GError* error = nullptr;
        const gboolean stored = secret_password_storev_sync(signin_schema(), attributes.get(),
                                                            SECRET_COLLECTION_DEFAULT, label_text.c_str(),
                                                            secret.c_str(), nullptr, &error);
        if (stored == FALSE) {
            return std::unexpected(take_error_text(error));
        }
        return {};
    }

    std::expected<void, std::string> remove(const CredentialKey& key) override {
        const Attributes attributes = attributes_of(key);
        GError* error = nullptr;
        (void)secret_password_clearv_sync(signin_schema(), attributes.get(), nullptr, &error);
        // FALSE without an error means there was nothing to remove.
        if (error != nullptr) {
            return std::unexpected(take_error_text(error));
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
