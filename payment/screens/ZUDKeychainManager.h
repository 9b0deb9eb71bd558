#pragma once

#include "payment/screens/KeychainItemWrapper.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/keychain/Keychain.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// The last merchant's user name and password, remembered as one keychain item under the
// service "com.kelvo.login" with the user name as its account and the password as its secret
// (empty: no password remembered). Holds no values of its own: every answer is read from the
// keychain at the moment of the call, so users make a fresh one for each use.
//
// A password is remembered only for the name it was typed with: naming a different merchant
// forgets the password, so a failed login under a new name never offers the previous
// merchant's password. Storing writes the new item before the old one goes. A keychain that
// keeps its secrets in the clear keeps the user name only: the password is asked for again.
class ZUDKeychainManager {
public:
    static constexpr const char* loginService = "com.kelvo.login";
    static constexpr const char* legacyUsernameIdentifier = "com.kelvo.username";
    static constexpr const char* legacyPasswordIdentifier = "com.kelvo.password";
    static constexpr const char* migratedDefaultsKey = "com.kelvo.merchant.keychainIsMigrated";

    // The process's keychain (sharedKeychain()) and the standard user defaults.
    ZUDKeychainManager();
    // A null keychain remembers nothing; a null defaults store means the standard one.
    explicit ZUDKeychainManager(std::shared_ptr<platform::Keychain> keychain,
                                platform::UserDefaults* defaults = nullptr);

    // The keychain every default-made manager uses: the system's unless one was set (tests, or
    // none at all with nullptr). Its absence and its first failed write are logged once each.
    static std::shared_ptr<platform::Keychain> sharedKeychain();
    static void setSharedKeychain(std::shared_ptr<platform::Keychain> keychain);
    static void useSystemKeychain();

    bool keychainHasValidCredentials() const;
    std::optional<std::string> rememberedPassword() const;
    std::optional<std::string> rememberedUsername() const;
    void resetRememberedPassword();
    void resetRememberedUsername();
    void resetRememberedUsernameAndPassword();
    // None forgets the remembered login and stores nothing.
    void setRememberedUsername(const std::optional<std::string>& username);
    void setRememberedPassword(const std::string& password);
    void migrateKeyChainIfNecessary();

    KeychainItemWrapper& usernameKeychainItem();
    KeychainItemWrapper& passwordKeychainItem();
    // None resets the item; an empty text changes nothing.
    void setLegacyRememberedUsername(const std::optional<std::string>& username);
    void setLegacyRememberedPassword(const std::optional<std::string>& password);
    std::string legacyRememberedUsername();
    std::string legacyRememberedPassword();
    void resetLegacyRememberedUsername();
    void resetLegacyRememberedPassword();
    void resetLegacyRememberedUsernameAndPassword();
    static std::string stringBySanitizingString(const std::optional<std::string>& string);

private:
    // False when nothing was stored.
    bool store(const std::string& username, const std::string& password);
    platform::UserDefaults& defaults() const;

    std::shared_ptr<platform::Keychain> keychain_;
    platform::UserDefaults* defaults_ = nullptr;
    std::unique_ptr<KeychainItemWrapper> usernameItem_;
    std::unique_ptr<KeychainItemWrapper> passwordItem_;
};

} // namespace payment
