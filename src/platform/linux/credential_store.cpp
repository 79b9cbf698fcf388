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

struct ItemsFree {
    void operator()(GList* items) const { g_list_free_full(items, unref_item); }
};
using Items = std::unique_ptr<GList, ItemsFree>;

// Every item of the key, whatever schema stored it.
std::expected<Items, std::string> find_items(const CredentialKey& key, int flags) {
    const Attributes attributes = attributes_of(key);
    GError* error = nullptr;
    GList* items = secret_service_search_sync(nullptr, signin_schema(), attributes.get(),
                                              static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | flags), nullptr,
                                              &error);
    if (error != nullptr) {
        g_list_free_full(items, unref_item);
        return std::unexpected(take_error_text(error));
    }
    return Items(items);
}

std::expected<std::string, std::string> secret_text(SecretItem* item) {
    if (secret_item_get_locked(item) != FALSE) {
        return std::unexpected(std::string("the credential store is locked"));
    }
    SecretValue* value = secret_item_get_secret(item);
    if (value == nullptr) {
        return std::unexpected(std::string("the stored secret could not be loaded"));
    }
    const gchar* text = secret_value_get_text(value);
    std::expected<std::string, std::string> answer = text == nullptr
                                                         ? std::unexpected(std::string("the stored secret is not text"))
                                                         : std::expected<std::string, std::string>(text);
    secret_value_unref(value);
    return answer;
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
        GError* error = nullptr;
        if (items->get() == nullptr) {
            const Attributes attributes = attributes_of(key);
            const std::string label_text(label);
            if (secret_password_storev_sync(signin_schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                            label_text.c_str(), secret.c_str(), nullptr, &error) == FALSE) {
                return std::unexpected(take_error_text(error));
            }
            return {};
        }
        // The store replaces only an item of the very same attributes, the schema's name
        // included, so an item stored by another tool is written in place.
        SecretValue* value = secret_value_new(secret.c_str(), -1, "text/plain");
        const gboolean stored = secret_item_set_secret_sync(static_cast<SecretItem*>(items->get()->data), value,
                                                            nullptr, &error);
        secret_value_unref(value);
        if (stored == FALSE) {
            return std::unexpected(take_error_text(error));
        }
        for (GList* other = items->get()->next; other != nullptr; other = other->next) {
            if (secret_item_delete_sync(static_cast<SecretItem*>(other->data), nullptr, &error) == FALSE) {
                return std::unexpected(take_error_text(error));
            }
        }
        return {};
    }

    std::expected<void, std::string> remove(const CredentialKey& key) override {
        const Attributes attributes = attributes_of(key);
        GError* error = nullptr;
        // FALSE without an error means there was nothing to remove.
        if (secret_password_clearv_sync(signin_schema(), attributes.get(), nullptr, &error) == FALSE &&
            error != nullptr) {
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
