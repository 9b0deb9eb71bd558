#include "platform/keychain/SecretServiceKeychain.h"

#include "platform/foundation/LeakCheckPause.h"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

constexpr const char* errorDomain = "app.till.keychain";

const SecretSchema* schema() {
    static const SecretSchema s = {"app.till.Secret",
                                   SECRET_SCHEMA_NONE,
                                   {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {nullptr, SecretSchemaAttributeType(0)}},
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return &s;
}

Error takeError(GError* error) {
    Error e(errorDomain, error ? error->code : -1,
            error ? error->message : "the Secret Service refused");
    if (error) {
        g_error_free(error);
    }
    return e;
}

constexpr const char* secretServiceName = "org.freedesktop.secrets";
// A Secret Service that cannot start in this time is taken as none: the bus's own activation
// time-out (25 s) would hold whichever thread first asked for a secret.
constexpr int activationWaitMs = 3000;

bool callBus(GDBusConnection* bus, const char* method, GVariant* parameters, bool* answer) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, activationWaitMs, nullptr, &error);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    if (answer) {
        gboolean value = FALSE;
        g_variant_get(reply, "(b)", &value);
        *answer = value;
    }
    g_variant_unref(reply);
    return true;
}

// A connection of its own to the session bus named now: the process's shared one may still be
// bound to a bus that has gone, which answers nothing about the current one.
GDBusConnection* connectSessionBus() {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!address) {
        g_clear_error(&error);
        return nullptr;
    }
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    g_clear_error(&error);
    return bus;
}

// Whether the Secret Service's name is owned, or its service starts, within the wait.
bool secretServiceAnswers() {
    GDBusConnection* bus = connectSessionBus();
    if (!bus) {
        return false;
    }
    bool owned = false;
    bool asked = callBus(bus, "NameHasOwner", g_variant_new("(s)", secretServiceName), &owned);
    bool answers =
        asked && (owned || callBus(bus, "StartServiceByName",
                                   g_variant_new("(su)", secretServiceName, 0u), nullptr));
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return answers;
}

} // namespace

std::shared_ptr<SecretServiceKeychain> SecretServiceKeychain::connect() {
    if (!secretServiceAnswers()) {
        return nullptr;
    }
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service) {
        g_clear_error(&error);
        return nullptr;
    }
    g_object_unref(service);
    return std::make_shared<SecretServiceKeychain>();
}

Result<void> SecretServiceKeychain::setSecret(const std::string& service,
                                              const std::string& account,
                                              const std::string& secret) {
    GError* error = nullptr;
    std::string label = "till: " + service + " / " + account;
    bool stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                             secret.c_str(), nullptr, &error, "service",
                                             service.c_str(), "account", account.c_str(), nullptr);
    if (!stored) {
        return takeError(error);
    }
    return {};
}

std::optional<std::string> SecretServiceKeychain::secret(const std::string& service,
                                                         const std::string& account) {
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(
        schema(), nullptr, &error, "service", service.c_str(), "account", account.c_str(), nullptr);
    g_clear_error(&error);
    if (!found) {
        return std::nullopt;
    }
    std::string value = found;
    secret_password_free(found);
    return value;
}

Result<void> SecretServiceKeychain::removeSecret(const std::string& service,
                                                 const std::string& account) {
    GError* error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &error, "service", service.c_str(), "account",
                               account.c_str(), nullptr);
    if (error) {
        return takeError(error);
    }
    return {};
}

namespace {

// The account attribute of one found item and when it was made; none without the attribute.
std::optional<std::pair<guint64, std::string>> accountOf(SecretRetrievable* item) {
    GHashTable* attributes = secret_retrievable_get_attributes(item);
    if (!attributes) {
        return std::nullopt;
    }
    std::optional<std::pair<guint64, std::string>> found;
    if (auto* account = static_cast<const char*>(g_hash_table_lookup(attributes, "account"))) {
        found = std::make_pair(secret_retrievable_get_created(item), std::string(account));
    }
    g_hash_table_unref(attributes);
    return found;
}

} // namespace

std::vector<std::string> SecretServiceKeychain::accounts(const std::string& service) {
    GError* error = nullptr;
    GList* items = nullptr;
    {
        // GIO loses a few bytes for each item the search builds.
        LeakCheckPause searchesOwnLosses;
        items = secret_password_search_sync(schema(), SECRET_SEARCH_ALL, nullptr, &error, "service",
                                            service.c_str(), nullptr);
    }
    g_clear_error(&error);
    std::vector<std::pair<guint64, std::string>> found;
    for (GList* i = items; i; i = i->next) {
        if (auto account = accountOf(static_cast<SecretRetrievable*>(i->data))) {
            found.push_back(std::move(*account));
        }
    }
    g_list_free_full(items, g_object_unref);
    // Oldest first, so that the last one named is the one stored last.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (auto& [created, account] : found) {
        names.push_back(std::move(account));
    }
    return names;
}

} // namespace platform
