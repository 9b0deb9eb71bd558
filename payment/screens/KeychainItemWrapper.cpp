/*
 * Mirrors one keychain item in memory, changing a field only after the keychain has accepted the
 * write. Without a keychain both fields stay empty and the setters do nothing.
 */
#include "payment/screens/KeychainItemWrapper.h"

namespace payment {

KeychainItemWrapper::KeychainItemWrapper(std::shared_ptr<platform::Keychain> keychain,
                                         std::string identifier)
    : keychain_(std::move(keychain)), identifier_(std::move(identifier)) {
    if (!keychain_) {
        return;
    }
    auto accounts = keychain_->accounts(identifier_);
    if (!accounts.empty()) {
        // If several accounts exist under the identifier, the last one listed is taken.
        account_ = accounts.back();
        data_ = keychain_->secret(identifier_, account_).value_or("");
    }
}

void KeychainItemWrapper::setAccount(const std::string& account) {
    if (!keychain_ || account == account_) {
        return;
    }
    // The new item is written before the old one goes, so a failed write loses nothing.
    if (!keychain_->setSecret(identifier_, account, data_)) {
        return;
    }
    (void)keychain_->removeSecret(identifier_, account_);
    account_ = account;
}

// Writes under the current account, which is the empty name when no item was found and none was
// set.
void KeychainItemWrapper::setData(const std::string& data) {
    if (keychain_ && keychain_->setSecret(identifier_, account_, data)) {
        data_ = data;
    }
}

void KeychainItemWrapper::resetKeychainItem() {
    if (keychain_) {
        for (const auto& account : keychain_->accounts(identifier_)) {
            (void)keychain_->removeSecret(identifier_, account);
        }
    }
    account_.clear();
    data_.clear();
}

} // namespace payment
