/*
 * Remembers one merchant login in the platform keychain and moves a login from the two older items
 * into it. rememberedUsername() picks the account that password reads, resets and writes then work
 * on, so a name has to be stored before a password can be. New logins are written through store(),
 * which copes with a missing keychain and logs failures. The choice of shared keychain sits behind
 * a mutex, and the flags for one-time log lines are shared by all managers.
 */
#include "payment/screens/ZUDKeychainManager.h"

#include "platform/foundation/Log.h"

#include <atomic>
#include <mutex>

namespace payment {

namespace {

// `chosen` tells a keychain deliberately set to null, meaning none at all, from no choice made,
// meaning the system's.
struct SharedKeychain {
    std::mutex mutex;
    bool chosen = false;
    std::shared_ptr<platform::Keychain> keychain;
};

// A function-local static is built at first use, and the language makes that initialisation
// thread-safe.
SharedKeychain& shared() {
    static SharedKeychain s;
    return s;
}

std::atomic<bool> saidNoKeychain{false};
std::atomic<bool> saidWriteFailed{false};
std::atomic<bool> saidPasswordNotKept{false};

// Said once for each keychain set: repeating it on every field change would drown the log.
void logOnce(std::atomic<bool>& said, const std::string& line) {
    // exchange() returns the old value in one atomic step, so among several threads arriving
    // together just one sees false and logs.
    if (!said.exchange(true)) {
        platform::log(line);
    }
}

} // namespace

ZUDKeychainManager::ZUDKeychainManager() : ZUDKeychainManager(sharedKeychain()) {}

ZUDKeychainManager::ZUDKeychainManager(std::shared_ptr<platform::Keychain> keychain,
                                       platform::UserDefaults* defaults)
    : keychain_(std::move(keychain)), defaults_(defaults) {
    if (!keychain_) {
        logOnce(saidNoKeychain, "keychain: none available; the merchant's login is not remembered");
    }
}

std::shared_ptr<platform::Keychain> ZUDKeychainManager::sharedKeychain() {
    auto& s = shared();
    std::lock_guard lock(s.mutex);
    // Handed out as a shared_ptr copy, so a manager keeps the keychain it was built with even when
    // another is set later.
    return s.chosen ? s.keychain : platform::Keychain::system();
}

void ZUDKeychainManager::setSharedKeychain(std::shared_ptr<platform::Keychain> keychain) {
    auto& s = shared();
    std::lock_guard lock(s.mutex);
    s.chosen = true;
    s.keychain = std::move(keychain);
    // A new keychain gets its own say in the log.
    saidNoKeychain = false;
    saidWriteFailed = false;
    saidPasswordNotKept = false;
}

void ZUDKeychainManager::useSystemKeychain() {
    auto& s = shared();
    std::lock_guard lock(s.mutex);
    s.chosen = false;
    s.keychain.reset();
}

// Valid here means that a non-empty password is remembered for the remembered name; the back end
// is not asked.
bool ZUDKeychainManager::keychainHasValidCredentials() const {
    auto password = rememberedPassword();
    return password && !password->empty();
}

// Although const, this can write to the keychain: a password found in a store that keeps secrets
// in the clear is blanked and reported as none. keychain_ needs no check of its own, since a name
// is found only when there is a keychain.
std::optional<std::string> ZUDKeychainManager::rememberedPassword() const {
    auto username = rememberedUsername();
    if (!username) {
        return std::nullopt;
    }
    auto password = keychain_->secret(loginService, *username);
    if (!password || password->empty()) {
        return std::nullopt;
    }
    if (keychain_->keepsSecretsInTheClear()) {
        // A password an older version left in the clear is forgotten, and asked for again.
        (void)keychain_->setSecret(loginService, *username, "");
        return std::nullopt;
    }
    return password;
}

std::optional<std::string> ZUDKeychainManager::rememberedUsername() const {
    if (!keychain_) {
        return std::nullopt;
    }
    auto accounts = keychain_->accounts(loginService);
    // With several accounts the last one listed counts, and an empty name counts as none. The list
    // must be checked first because back() on an empty one is undefined.
    if (accounts.empty() || accounts.back().empty()) {
        return std::nullopt;
    }
    return accounts.back();
}

void ZUDKeychainManager::resetRememberedPassword() {
    if (auto username = rememberedUsername()) {
        // An empty secret forgets the password but keeps the item, and with it the name.
        store(*username, "");
    }
}

void ZUDKeychainManager::resetRememberedUsername() {
    // Name and password share one item, so the name cannot be forgotten without the password.
    resetRememberedUsernameAndPassword();
}

void ZUDKeychainManager::resetRememberedUsernameAndPassword() {
    if (auto username = rememberedUsername()) {
        (void)keychain_->removeSecret(loginService, *username);
    }
}

void ZUDKeychainManager::setRememberedUsername(const std::optional<std::string>& username) {
    if (!username || username->empty()) {
        resetRememberedUsernameAndPassword();
        return;
    }
    auto previous = rememberedUsername();
    // The same name again must return here, or the store below would blank its password. With
    // "north" remembered, setting "north" changes nothing, while setting "south" stores "south"
    // without a password and then removes "north".
    if (!keychain_ || previous == username) {
        return;
    }
    // The old item goes only after the new one is stored, so a failed write leaves the previous
    // login intact.
    if (store(*username, "") && previous) {
        (void)keychain_->removeSecret(loginService, *previous);
    }
}

void ZUDKeychainManager::setRememberedPassword(const std::string& password) {
    // Without a remembered name the password is dropped, so call setRememberedUsername first.
    if (auto username = rememberedUsername()) {
        store(*username, password);
    }
}

bool ZUDKeychainManager::store(const std::string& username, const std::string& password) {
    if (!keychain_) {
        return false;
    }
    if (!password.empty() && keychain_->keepsSecretsInTheClear()) {
        logOnce(saidPasswordNotKept, "keychain: " + keychain_->description() +
                                         " keeps no passwords; the merchant's e-mail is "
                                         "remembered and the password asked for at each login");
    }
    auto stored = keychain_->setPassword(loginService, username, password);
    if (!stored) {
        logOnce(saidWriteFailed, "keychain: the merchant's login could not be remembered (" +
                                     stored.error().description + ")");
        return false;
    }
    return true;
}

platform::UserDefaults& ZUDKeychainManager::defaults() const {
    return defaults_ ? *defaults_ : platform::UserDefaults::standardUserDefaults();
}

void ZUDKeychainManager::migrateKeyChainIfNecessary() {
    if (defaults().boolForKey(migratedDefaultsKey)) {
        return;
    }
    // The old items must be read before the reset below empties them.
    auto username = legacyRememberedUsername();
    if (keychain_ && !username.empty()) {
        store(username, legacyRememberedPassword());
    }
    resetLegacyRememberedUsernameAndPassword();
    // Set last, so a run interrupted earlier is repeated at the next call. If the old items were
    // already reset by then, the repeat finds an empty name and stores nothing.
    defaults().setBool(true, migratedDefaultsKey);
    defaults().synchronize();
}

KeychainItemWrapper& ZUDKeychainManager::usernameKeychainItem() {
    // Built at first use and then kept, so a manager that never touches the older items creates no
    // wrapper.
    if (!usernameItem_) {
        usernameItem_ = std::make_unique<KeychainItemWrapper>(keychain_, legacyUsernameIdentifier);
    }
    return *usernameItem_;
}

KeychainItemWrapper& ZUDKeychainManager::passwordKeychainItem() {
    if (!passwordItem_) {
        passwordItem_ = std::make_unique<KeychainItemWrapper>(keychain_, legacyPasswordIdentifier);
    }
    return *passwordItem_;
}

void ZUDKeychainManager::setLegacyRememberedUsername(const std::optional<std::string>& username) {
    if (!username) {
        usernameKeychainItem().resetKeychainItem();
    } else if (!username->empty()) {
        usernameKeychainItem().setAccount(*username);
    }
}

void ZUDKeychainManager::setLegacyRememberedPassword(const std::optional<std::string>& password) {
    if (!password) {
        passwordKeychainItem().resetKeychainItem();
    } else if (!password->empty()) {
        passwordKeychainItem().setData(*password);
    }
}

std::string ZUDKeychainManager::legacyRememberedUsername() {
    return stringBySanitizingString(usernameKeychainItem().account());
}

std::string ZUDKeychainManager::legacyRememberedPassword() {
    return stringBySanitizingString(passwordKeychainItem().data());
}

void ZUDKeychainManager::resetLegacyRememberedUsername() {
    setLegacyRememberedUsername(std::nullopt);
}

void ZUDKeychainManager::resetLegacyRememberedPassword() {
    setLegacyRememberedPassword(std::nullopt);
}

void ZUDKeychainManager::resetLegacyRememberedUsernameAndPassword() {
    resetLegacyRememberedUsername();
    resetLegacyRememberedPassword();
}

std::string ZUDKeychainManager::stringBySanitizingString(const std::optional<std::string>& string) {
    // Turns a missing value into "", which the migration reads as no older login; other text
    // passes unchanged.
    return string.value_or("");
}

} // namespace payment
