/*
 * Stores and reads the device's cloud identity through two routes, one for plain values in the
 * user defaults and one for credentials in the keychain. Each setter and getter pair builds the
 * same key and uses the same route. Both stores are looked up on each access, so replacing them
 * through useStores affects the next call.
 */
#include "printer-extension/cloud/Identification.h"

#include "platform/foundation/Log.h"
#include "printer-extension/cloud/CloudServicesSettings.h"

#include <mutex>

namespace {

// The keychain service of the app's secrets.
constexpr const char* keychainService = "app.till";

std::mutex storesMutex;
// Not owned: whoever passes it in must keep it alive while it is in use. Null selects the standard
// user defaults.
platform::UserDefaults* chosenDefaults = nullptr;
std::shared_ptr<platform::Keychain> chosenKeychain;

platform::UserDefaults& defaults() {
    // The lock covers only the choice of store and is released before the caller uses the returned
    // reference.
    std::lock_guard lock(storesMutex);
    return chosenDefaults ? *chosenDefaults : platform::UserDefaults::standardUserDefaults();
}

std::shared_ptr<platform::Keychain> keychain() {
    std::lock_guard lock(storesMutex);
    return chosenKeychain ? chosenKeychain : platform::Keychain::system();
}

// With the default prefix, "device_id" becomes "app.till.onyx.allreceipts.device_id". Changing the
// prefix leaves values stored under the old one unread.
std::string key(const char* suffix) {
    return CloudServicesSettings::current().domainPrefix + ".allreceipts." + suffix;
}

// No value removes the entry, whereas an empty string is stored; readPlain answers "" in both
// cases.
void storePlain(const std::string& k, const std::optional<std::string>& value) {
    if (value) {
        defaults().setObject(*value, k);
    } else {
        defaults().removeObjectForKey(k);
    }
    defaults().synchronize();
}

std::string readPlain(const std::string& k) {
    return defaults().stringForKey(k).value_or("");
}

void storeSecret(const std::string& account, const std::optional<std::string>& value) {
    auto result = value ? keychain()->setSecret(keychainService, account, *value)
                        : keychain()->removeSecret(keychainService, account);
    // A failure is only logged, with the account name and the error's description, because the
    // public setters return nothing.
    if (!result) {
        platform::log("cloud services: the keychain did not keep " + account + ": " +
                      result.error().description);
    }
}

// A credential left in the user defaults by an older version moves to the keychain the first
// time it is read.
std::string readSecret(const std::string& account) {
    if (auto plain = defaults().stringForKey(account)) {
        // The plain copy is removed only once the keychain has accepted the secret. If that fails,
        // the value is still returned and the move is tried again at the next read.
        if (keychain()->setSecret(keychainService, account, *plain)) {
            defaults().removeObjectForKey(account);
            defaults().synchronize();
        }
        return *plain;
    }
    return keychain()->secret(keychainService, account).value_or("");
}

} // namespace

// Both stores are swapped under one lock; passing null for either brings back its default.
void Identification::useStores(platform::UserDefaults* d, std::shared_ptr<platform::Keychain> k) {
    std::lock_guard lock(storesMutex);
    chosenDefaults = d;
    chosenKeychain = std::move(k);
}

void Identification::setRetailerKey(const std::optional<std::string>& v) {
    storeSecret(key("retailer_key"), v);
}
void Identification::setRetailerId(const std::optional<std::string>& v) {
    storePlain(key("retailer_id"), v);
}
void Identification::setDeviceId(const std::optional<std::string>& v) {
    storePlain(key("device_id"), v);
}
void Identification::setRetailerSession(const std::optional<std::string>& v) {
    storeSecret(key("retailer_session"), v);
}
void Identification::setDeviceSession(const std::optional<std::string>& v) {
    storeSecret(key("device_session"), v);
}
void Identification::setRetailerName(const std::optional<std::string>& v) {
    storePlain(key("retailer_name"), v);
}
void Identification::setDeviceName(const std::optional<std::string>& v) {
    storePlain(key("device_name"), v);
}
std::string Identification::getRetailerKey() {
    return readSecret(key("retailer_key"));
}
std::string Identification::getRetailerId() {
    return readPlain(key("retailer_id"));
}
std::string Identification::getDeviceId() {
    return readPlain(key("device_id"));
}
std::string Identification::getRetailerSession() {
    return readSecret(key("retailer_session"));
}
std::string Identification::getDeviceSession() {
    return readSecret(key("device_session"));
}
std::string Identification::getRetailerName() {
    return readPlain(key("retailer_name"));
}
std::string Identification::getDeviceName() {
    return readPlain(key("device_name"));
}

// The login keys carry no domain prefix, so a remembered login stays readable when the prefix
// changes.
std::string Identification::rememberedUserName() {
    return readPlain("username");
}

std::string Identification::rememberedPassword() {
    return readSecret("password");
}

void Identification::rememberLogin(const std::string& userName, const std::string& password) {
    storePlain("username", userName);
    storeSecret("password", password);
}
