#include "platform/credential_store.hpp"

#include "base/expected.hpp"

#include <libsecret/secret.h>

#include <memory>
#include <vector>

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
[[nodiscard]] std::expected<Items, std::string> find_items(const CredentialKey& key) {
    g_autoptr(GHashTable) attributes = attributes_of(key);
    g_autoptr(GError) error = nullptr;
    Items items(secret_service_search_sync(nullptr, signin_schema(), attributes, SECRET_SEARCH_ALL, nullptr, &error));
    if (error != nullptr) {
        return std::unexpected(error_text(error));
    }
    return items;
}

// The items of a key that can be used now, and how many stay locked.
struct Matches {
    Items owner;
    std::vector<SecretItem*> usable;
    std::size_t locked = 0;
};

bool in_list(GList* objects, SecretItem* item) {
    const char* path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(item));
    for (GList* object = objects; object != nullptr; object = object->next) {
        if (g_strcmp0(g_dbus_proxy_get_object_path(G_DBUS_PROXY(object->data)), path) == 0) {
            return true;
        }
    }
    return false;
}

// A list that borrows the items, for the calls that take several at once.
GList* list_of(const std::vector<SecretItem*>& items) {
    GList* list = nullptr;
    for (SecretItem* item : items) {
        list = g_list_prepend(list, item);
    }
    return list;
}

// Asks the user to unlock the items; those unlocked move from the locked ones to the usable ones.
void unlock_by_user(std::vector<SecretItem*>& locked, std::vector<SecretItem*>& usable) {
    g_autoptr(GList) asked = list_of(locked);
    GList* unlocked = nullptr;
    g_autoptr(GError) error = nullptr;
    // A dismissed or failed prompt leaves the items locked, which the caller answers for.
    secret_service_unlock_sync(nullptr, asked, nullptr, &unlocked, &error);
    const Items unlocked_owner(unlocked);
    std::erase_if(locked, [&](SecretItem* item) {
        if (!in_list(unlocked, item)) {
            return false;
        }
        usable.push_back(item);
        return true;
    });
}

// Locked items are passed over while an unlocked one is at hand; only when none is
// does the user get asked to unlock them, where a prompt is allowed.
[[nodiscard]] std::expected<Matches, std::string> find_usable(const CredentialKey& key, Unlock unlock) {
    auto items = find_items(key);
    if (!items) {
        return base::error_of(std::move(items));
    }
    Matches found{std::move(*items), {}, 0};
    std::vector<SecretItem*> locked;
    for (GList* item = found.owner.get(); item != nullptr; item = item->next) {
        auto* secret_item = static_cast<SecretItem*>(item->data);
        (secret_item_get_locked(secret_item) != FALSE ? locked : found.usable).push_back(secret_item);
    }
    if (found.usable.empty() && !locked.empty() && unlock == Unlock::may_prompt) {
        unlock_by_user(locked, found.usable);
    }
    found.locked = locked.size();
    return found;
}

std::unexpected<std::string> locked_store() {
    return std::unexpected(std::string("the credential store is locked"));
}

bool only_locked(const Matches& found) {
    return found.usable.empty() && found.locked > 0;
}

[[nodiscard]] std::expected<void, std::string> load_secrets(const std::vector<SecretItem*>& items) {
    g_autoptr(GList) list = list_of(items);
    g_autoptr(GError) error = nullptr;
    if (list != nullptr && secret_item_load_secrets_sync(list, nullptr, &error) == FALSE) {
        return std::unexpected(error_text(error));
    }
    return {};
}

[[nodiscard]] std::expected<std::string, std::string> secret_text(SecretItem* item) {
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

[[nodiscard]] std::expected<void, std::string> delete_item(SecretItem* item) {
    g_autoptr(GError) error = nullptr;
    if (secret_item_delete_sync(item, nullptr, &error) == FALSE) {
        return std::unexpected(error_text(error));
    }
    return {};
}

class SecretServiceStore final : public CredentialStore {
public:
    std::expected<StoredSecrets, std::string> read(const CredentialKey& key, Unlock unlock) override {
        const auto found = find_usable(key, unlock);
        if (!found) {
            return base::error_of(found);
        }
        if (only_locked(*found)) {
            return locked_store();
        }
        const auto loaded = load_secrets(found->usable);
        if (!loaded) {
            return base::error_of(loaded);
        }
        StoredSecrets stored{{}, {found->locked, 0, {}}};
        for (SecretItem* item : found->usable) {
            auto text = secret_text(item);
            if (!text) {
                return base::error_of(std::move(text));
            }
            stored.secrets.push_back(std::move(*text));
        }
        return stored;
    }

    std::expected<LeftEntries, std::string> write(const CredentialKey& key, std::string_view label,
                                                  const std::string& secret) override {
        const auto found = find_usable(key, Unlock::may_prompt);
        if (!found) {
            return base::error_of(found);
        }
        LeftEntries left{found->locked, 0, {}};
        g_autoptr(GError) error = nullptr;
        // With no entry to write in place, none stored or every one locked, the default
        // collection gets a new one.
        if (found->usable.empty()) {
            g_autoptr(GHashTable) attributes = attributes_of(key);
            const std::string label_text(label);
            if (secret_password_storev_sync(signin_schema(), attributes, SECRET_COLLECTION_DEFAULT, label_text.c_str(),
                                            secret.c_str(), nullptr, &error) == FALSE) {
                return std::unexpected(error_text(error));
            }
            return left;
        }
        // The store replaces only an item of the very same attributes, the schema's name
        // included, so an item stored by another tool is written in place.
        g_autoptr(SecretValue) value = secret_value_new(secret.c_str(), -1, "text/plain");
        if (secret_item_set_secret_sync(found->usable.front(), value, nullptr, &error) == FALSE) {
            return std::unexpected(error_text(error));
        }
        // The secret is kept from here on. A store that stops answering would fail every
        // further removal the same way, so the first failure leaves the rest for the next write.
        for (std::size_t at = 1; at < found->usable.size(); ++at) {
            const auto removed = delete_item(found->usable[at]);
            if (!removed) {
                left.stale = found->usable.size() - at;
                left.stale_reason = removed.error();
                break;
            }
        }
        return left;
    }

    std::expected<LeftEntries, std::string> remove(const CredentialKey& key) override {
        const auto found = find_usable(key, Unlock::may_prompt);
        if (!found) {
            return base::error_of(found);
        }
        if (only_locked(*found)) {
            return locked_store();
        }
        for (SecretItem* item : found->usable) {
            const auto removed = delete_item(item);
            if (!removed) {
                return base::error_of(removed);
            }
        }
        return LeftEntries{found->locked, 0, {}};
    }
};

}  // namespace

std::shared_ptr<CredentialStore> secret_service_store() {
    static const std::shared_ptr<CredentialStore> store = std::make_shared<SecretServiceStore>();
    return store;
}

}  // namespace platform
