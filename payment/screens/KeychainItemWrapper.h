#pragma once

#include "platform/keychain/Keychain.h"

#include <memory>
#include <string>

namespace payment {

// One item of the keychain named by an identifier (its service), with an account attribute and
// data, as the package kept the login before it used one item per merchant. The fields are read
// when the wrapper is made; each assignment writes through.
class KeychainItemWrapper {
public:
    KeychainItemWrapper(std::shared_ptr<platform::Keychain> keychain, std::string identifier);

    const std::string& account() const { return account_; }
    const std::string& data() const { return data_; }
    void setAccount(const std::string& account);
    void setData(const std::string& data);
    // Deletes the item and empties both fields.
    void resetKeychainItem();

private:
    std::shared_ptr<platform::Keychain> keychain_;
    std::string identifier_;
    std::string account_;
    std::string data_;
};

} // namespace payment
