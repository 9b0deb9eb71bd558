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

    // The desktop's Secret Service when one answers on the session bus within a few seconds;
    // otherwise a file only its owner can read (TILL_KEYCHAIN_FILE names it, and forces it). The
    // first call starts the choice on a thread of its own and returns at once (see
    // ChosenKeychain); the choice is logged once.
    static std::shared_ptr<Keychain> system();
};

} // namespace platform
