#include "platform/credential_store.hpp"

#include "base/expected.hpp"

#include <libsecret/secret.h>

#include <memory>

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

// The list's owner, as g_autolist frees one, where the list travels in a result.
struct ItemsFree {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using Items = std::unique_ptr<GList, ItemsFree>;

// Every item of the key, whatever schema stored it.
[[nodiscard]] std::expected<Items, std::string> find_items(const CredentialKey& key, int flags) {
    g_autoptr(GHashTable) attributes = attributes_of(key);
    g_autoptr(GError) error = nullptr;
    Items items(secret_service_search_sync(nullptr, signin_schema(), attributes,
                                           static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | flags), nullptr, &error));
    if (error != nullptr) {
        return std::unexpected(error_text(error));
    }
    return items;
}

[[nodiscard]] std::expected<std::string, std::string> secret_text(SecretItem* item) {
    if (secret_item_get_locked(item) != FALSE) {
        return std::unexpected(std::string("the credential store is locked"));
    }
    g_autoptr(SecretValue) value = secret_item_get_secret(item);
    if (value == nullptr) {
        return std::unexpected(std::string("the stored secret could not be loaded"));
    }
    const gchar* text = secret_value_get_text(value);
    if (text == nullptr) {
        return std::unexpected(std::string("the stored secret is not text"));
    }
    return std::string(text);
}

class SecretServiceStore final : public CredentialStore {
public:
    std::expected<std::vector<std::string>, std::string> read(const CredentialKey& key, Unlock unlock) override {
        const auto items = find_items(
            key, SECRET_SEARCH_LOAD_SECRETS | (unlock == Unlock::may_prompt ? SECRET_SEARCH_UNLOCK : 0));
        if (!items) {
            return base::error_of(items);
        }
        std::vector<std::string> secrets;
        for (GList* item = items->get(); item != nullptr; item = item->next) {
            auto text = secret_text(static_cast<SecretItem*>(item->data));
            if (!text) {
                return base::error_of(std::move(text));
            }
            secrets.push_back(std::move(*text));
        }
        return secrets;
    }

    std::expected<void, std::string> write(const CredentialKey& key, std::string_view label,
                                           const std::string& secret) override {
        const auto items = find_items(key, SECRET_SEARCH_UNLOCK);
        if (!items) {
            return base::error_of(items);
        }
        g_autoptr(GError) error = nullptr;
        if (items->get() == nullptr) {
            g_autoptr(GHashTable) attributes = attributes_of(key);
            const std::string label_text(label);
            if (secret_password_storev_sync(signin_schema(), attributes, SECRET_COLLECTION_DEFAULT, label_text.c_str(),
                                            secret.c_str(), nullptr, &error) == FALSE) {
                return std::unexpected(error_text(error));
            }
            return {};
        }
        // The store replaces only an item of the very same attributes, the schema's name
        // included, so an item stored by another tool is written in place.
        g_autoptr(SecretValue) value = secret_value_new(secret.c_str(), -1, "text/plain");
        const gboolean stored = secret_item_set_secret_sync(static_cast<SecretItem*>(items->get()->data), value,
                                                            nullptr, &error);
        if (stored == FALSE) {
            return std::unexpected(error_text(error));
        }
        for (GList* other = items->get()->next; other != nullptr; other = other->next) {
            if (secret_item_delete_sync(static_cast<SecretItem*>(other->data), nullptr, &error) == FALSE) {
                return std::unexpected(error_text(error));
            }
        }
        return {};
    }

    std::expected<void, std::string> remove(const CredentialKey& key) override {
        g_autoptr(GHashTable) attributes = attributes_of(key);
        g_autoptr(GError) error = nullptr;
        // FALSE without an error means there was nothing to remove.
        if (secret_password_clearv_sync(signin_schema(), attributes, nullptr, &error) == FALSE && error != nullptr) {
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
