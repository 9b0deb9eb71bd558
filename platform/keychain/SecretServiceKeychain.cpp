#include "platform/keychain/SecretServiceKeychain.h"

#include <libsecret/secret.h>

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

} // namespace

std::shared_ptr<SecretServiceKeychain> SecretServiceKeychain::connect() {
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

} // namespace platform
