/*
 * Talks to the Secret Service through libsecret's blocking calls, each run inside callWithin with
 * a time limit and a cancellable. connect first asks the bus itself whether the service is there
 * or can be started, then opens a session, and only then hands out a keychain. Storing, looking up
 * and removing name one item by its service and account attributes, while the two listing methods
 * share search, which copies libsecret's items into plain Found values. A call that runs out of
 * time comes back empty from callWithin: changes turn that into noAnswer, reads into nothing
 * found.
 */
#include "platform/keychain/SecretServiceKeychain.h"

#include "platform/foundation/LeakCheckPause.h"
#include "platform/keychain/BoundedCall.h"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <algorithm>
#include <string>
#include <utility>

namespace platform {

namespace {

constexpr const char* errorDomain = "app.till.keychain";

// Static because libsecret is handed the pointer on each call. The entry with a null name ends the
// attribute list. With SECRET_SCHEMA_NONE the schema's name is matched too, so another program's
// items with the same attributes are not found.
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

// The service's own words reach the console: only their printable part, and not too many.
std::string printable(const char* text) {
    constexpr size_t longest = 160;
    std::string shown;
    // Works byte by byte, so a two-byte UTF-8 letter shows as two question marks. Bytes above 0x7f
    // fail the test whether char is signed or not: they are either negative or too large.
    for (const char* c = text; *c && shown.size() < longest; ++c) {
        shown += *c >= 0x20 && *c < 0x7f ? *c : '?';
    }
    return shown;
}

// Takes ownership of the GError and frees it, so its message is copied out first. A call that
// failed without giving an error gets code -1 and a general text.
Error takeError(GError* error) {
    Error e(errorDomain, error ? error->code : -1,
            error ? printable(error->message) : "the Secret Service refused");
    if (error) {
        g_error_free(error);
    }
    return e;
}

Error noAnswer(std::chrono::milliseconds bound) {
    return Error(errorDomain, SecretServiceKeychain::noAnswerCode,
                 "the Secret Service did not answer within " + std::to_string(bound.count()) +
                     " ms");
}

constexpr const char* secretServiceName = "org.freedesktop.secrets";
// A Secret Service that cannot start in this time is taken as none: the bus's own activation
// time-out (25 s) would hold whichever thread first asked for a secret.
constexpr int activationWaitMs = 3000;

// False means that the bus gave no reply: an error, or 3000 ms gone. The floating parameters are
// taken over by the call and need no release here. Pass answer only for a method that replies with
// a single boolean; StartServiceByName replies with a number, which the "(b)" format would not
// fit, so its caller passes null and goes by success alone.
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
    // On failure bus is null and error is set; on success error is still null, which g_clear_error
    // accepts, so both ways leave through the same lines.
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
    // A running service is settled by the first question; only an unowned name costs a start. Two
    // waits of 3000 ms could add up to 6000 ms, more than the default 5000 ms for the whole
    // choice, so the bound in connect still matters.
    bool answers =
        asked && (owned || callBus(bus, "StartServiceByName",
                                   g_variant_new("(su)", secretServiceName, 0u), nullptr));
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return answers;
}

// One found item of the app's schema, its secret only when asked for.
struct Found {
    guint64 created = 0;
    std::string service;
    std::string account;
    std::optional<std::string> secret;
};

std::optional<std::string> attribute(GHashTable* attributes, const char* name) {
    auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, name));
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::optional<std::string> secretOf(SecretRetrievable* item, GCancellable* cancellable) {
    SecretValue* value = secret_retrievable_retrieve_secret_sync(item, cancellable, nullptr);
    if (!value) {
        return std::nullopt;
    }
    const char* text = secret_value_get_text(value);
    // The text belongs to value, so it is copied before the unref. It is null when the stored
    // value is not text, and the item then counts as having no secret.
    std::optional<std::string> secret = text ? std::optional<std::string>(text) : std::nullopt;
    secret_value_unref(value);
    return secret;
}

// The item's service and account attributes and when it was made; none without them.
std::optional<Found> found(SecretRetrievable* item, bool withSecret, GCancellable* cancellable) {
    GHashTable* attributes = secret_retrievable_get_attributes(item);
    if (!attributes) {
        return std::nullopt;
    }
    auto service = attribute(attributes, "service");
    auto account = attribute(attributes, "account");
    g_hash_table_unref(attributes);
    if (!service || !account) {
        return std::nullopt;
    }
    Found f{secret_retrievable_get_created(item), *service, *account, std::nullopt};
    if (withSecret) {
        f.secret = secretOf(item, cancellable);
        // With withSecret set, an item whose secret cannot be read is dropped, so each Found that
        // is returned has one. entries relies on this when it dereferences the secret.
        if (!f.secret) {
            return std::nullopt;
        }
    }
    return f;
}

// The items of the schema (of one service, when named), oldest first, so that the last one
// named is the one stored last.
std::vector<Found> search(const std::optional<std::string>& service, bool withSecrets,
                          GCancellable* cancellable) {
    // The table has no free functions and only borrows its strings, so service must outlive the
    // search. Left empty, it matches the items of the whole schema.
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    if (service) {
        g_hash_table_insert(attributes, const_cast<char*>("service"),
                            const_cast<char*>(service->c_str()));
    }
    // Without SECRET_SEARCH_ALL libsecret returns just one match. Unlocking is asked for only
    // along with the secrets, so listing account names does not ask for locked items to be opened.
    auto flags = SecretSearchFlags(
        SECRET_SEARCH_ALL |
        (withSecrets ? SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS : SECRET_SEARCH_NONE));
    GList* items = nullptr;
    {
        // GIO loses a few bytes for each item the search builds.
        LeakCheckPause searchesOwnLosses;
        items = secret_password_searchv_sync(schema(), attributes, flags, cancellable, nullptr);
    }
    g_hash_table_unref(attributes);
    std::vector<Found> all;
    for (GList* i = items; i; i = i->next) {
        if (auto f = found(static_cast<SecretRetrievable*>(i->data), withSecrets, cancellable)) {
            all.push_back(std::move(*f));
        }
    }
    g_list_free_full(items, g_object_unref);
    // Creation times are whole seconds, so items made in the same second compare equal; the stable
    // sort leaves those in the order the service gave them.
    std::stable_sort(all.begin(), all.end(),
                     [](const Found& a, const Found& b) { return a.created < b.created; });
    return all;
}

} // namespace

SecretServiceKeychain::SecretServiceKeychain(Bounds bounds) : bounds_(bounds) {}

std::shared_ptr<SecretServiceKeychain> SecretServiceKeychain::connect(Bounds bounds) {
    // A service that owns its name and never answers would hold the session's opening for two
    // of the bus's 25 s waits.
    auto answers = callWithin<bool>(bounds.choice, [](GCancellable* cancellable) {
        // The bus question comes first because libsecret's own call would wait on the bus's long
        // activation time-out for a service that does not start.
        if (!secretServiceAnswers()) {
            return false;
        }
        SecretService* service =
            secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable, nullptr);
        if (!service) {
            return false;
        }
        g_object_unref(service);
        return true;
    });
    // Empty means the bound passed, false that no service could be used; both give null, and the
    // caller has to pick another store.
    return answers && *answers ? std::make_shared<SecretServiceKeychain>(bounds) : nullptr;
}

std::shared_ptr<SecretServiceKeychain> SecretServiceKeychain::connect() {
    return connect(Bounds{});
}

Result<void> SecretServiceKeychain::setSecret(const std::string& service,
                                              const std::string& account,
                                              const std::string& secret) {
    std::string label = "till: " + service + " / " + account;
    // The strings are captured by value, so the work holds its own copies and does not depend on
    // the caller's references. The outcome has two layers: an empty optional is a time-out, and a
    // Result inside it is what the service said. Storing under attributes that already exist
    // replaces that item.
    auto stored = callWithin<Result<void>>(
        bounds_.call, [label, service, account, secret](GCancellable* cancellable) {
            GError* error = nullptr;
            bool done = secret_password_store_sync(
                schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), cancellable,
                &error, "service", service.c_str(), "account", account.c_str(), nullptr);
            return done ? Result<void>() : Result<void>(takeError(error));
        });
    return stored ? *stored : noAnswer(bounds_.call);
}

std::optional<std::string> SecretServiceKeychain::secret(const std::string& service,
                                                         const std::string& account) {
    // No error is asked for, so a missing item, a failed lookup and a time-out all read as no
    // secret. An empty stored secret is different: it comes back as an empty string.
    auto found = callWithin<std::optional<std::string>>(
        bounds_.call, [service, account](GCancellable* cancellable) {
            gchar* value =
                secret_password_lookup_sync(schema(), cancellable, nullptr, "service",
                                            service.c_str(), "account", account.c_str(), nullptr);
            std::optional<std::string> secret =
                value ? std::optional<std::string>(value) : std::nullopt;
            if (value) {
                secret_password_free(value);
            }
            return secret;
        });
    return found ? *found : std::nullopt;
}

Result<void> SecretServiceKeychain::removeSecret(const std::string& service,
                                                 const std::string& account) {
    auto removed =
        callWithin<Result<void>>(bounds_.call, [service, account](GCancellable* cancellable) {
            GError* error = nullptr;
            secret_password_clear_sync(schema(), cancellable, &error, "service", service.c_str(),
                                       "account", account.c_str(), nullptr);
            // The outcome goes by the error and not by the call's return value, which is also
            // false when nothing matched. Removing an account that is not there therefore
            // succeeds.
            return error ? Result<void>(takeError(error)) : Result<void>();
        });
    return removed ? *removed : noAnswer(bounds_.call);
}

std::vector<std::string> SecretServiceKeychain::accounts(const std::string& service) {
    auto found = callWithin<std::vector<Found>>(
        bounds_.call, [service](GCancellable* c) { return search(service, false, c); });
    std::vector<std::string> names;
    for (auto& f : found.value_or(std::vector<Found>{})) {
        names.push_back(std::move(f.account));
    }
    return names;
}

std::vector<Keychain::Entry> SecretServiceKeychain::entries() {
    auto found = callWithin<std::vector<Found>>(
        bounds_.call, [](GCancellable* c) { return search(std::nullopt, true, c); });
    std::vector<Entry> all;
    // A time-out gives an empty list, the same as a service that holds nothing.
    for (auto& f : found.value_or(std::vector<Found>{})) {
        all.push_back({std::move(f.service), std::move(f.account), std::move(*f.secret)});
    }
    return all;
}

} // namespace platform
