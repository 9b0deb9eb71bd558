#pragma once

#include "platform/foundation/Result.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Secrets of the app, each under a service and an account name.
class Keychain {
public:
    virtual ~Keychain() = default;

    virtual Result<void> setSecret(const std::string& service, const std::string& account,
                                   const std::string& secret) = 0;
    virtual std::optional<std::string> secret(const std::string& service,
                                              const std::string& account) = 0;
    virtual Result<void> removeSecret(const std::string& service, const std::string& account) = 0;
    // Where the secrets live, for the log: never a secret itself.
    virtual std::string description() const = 0;
    // The account names that hold a secret of the service, in the backend's own order; none
    // where the backend cannot list.
    virtual std::vector<std::string> accounts(const std::string& service) {
        (void)service;
        return {};
    }

    struct Entry {
        std::string service;
        std::string account;
        std::string secret;
    };
    // Every secret of the app, each service's accounts in the order `accounts` gives; none
    // where the backend cannot list.
    virtual std::vector<Entry> entries() { return {}; }

    // Whether what is stored lies in a file in the clear, for anyone who reads the disk.
    virtual bool keepsSecretsInTheClear() const { return false; }
    // A password is a secret that never lies in the clear: a backend that would keep it so
    // keeps the account with an empty secret instead, and the password is asked for again.
    virtual Result<void> setPassword(const std::string& service, const std::string& account,
                                     const std::string& password) {
        return setSecret(service, account, keepsSecretsInTheClear() ? "" : password);
    }

    // The desktop's Secret Service when one answers on the session bus within a few seconds;
    // otherwise a file only its owner can read (TILL_KEYCHAIN_FILE names it, and forces it). The
    // first call starts the choice on a thread of its own and returns at once, and no call ever
    // holds the main queue (see ChosenKeychain); the choice is logged once.
    static std::shared_ptr<Keychain> system();
};

} // namespace platform
