#pragma once

#include "platform/foundation/UserDefaults.h"
#include "platform/keychain/Keychain.h"

#include <memory>
#include <optional>
#include <string>

// The seven values that identify this device at the cloud receipt service. The retailer key
// and the two sessions are credentials and live in the keychain; the ids and names in the user
// defaults. A getter answers "" for a value never stored.
class Identification {
public:
    static void setRetailerKey(const std::optional<std::string>& value);
    static void setRetailerId(const std::optional<std::string>& value);
    static void setDeviceId(const std::optional<std::string>& value);
    static void setRetailerSession(const std::optional<std::string>& value);
    static void setDeviceSession(const std::optional<std::string>& value);
    static void setRetailerName(const std::optional<std::string>& value);
    static void setDeviceName(const std::optional<std::string>& value);
    static std::string getRetailerKey();
    static std::string getRetailerId();
    static std::string getDeviceId();
    static std::string getRetailerSession();
    static std::string getDeviceSession();
    static std::string getRetailerName();
    static std::string getDeviceName();

    // The registration form's remembered login: the user name in the user defaults, the
    // password in the keychain.
    static std::string rememberedUserName();
    static std::string rememberedPassword();
    static void rememberLogin(const std::string& userName, const std::string& password);

    // The stores used; the app's own by default.
    static void useStores(platform::UserDefaults* defaults,
                          std::shared_ptr<platform::Keychain> keychain);
};
