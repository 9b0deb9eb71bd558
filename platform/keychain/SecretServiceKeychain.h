#pragma once

#include "platform/keychain/Keychain.h"

namespace platform {

// Secrets in the desktop's Secret Service, as items of the app's own schema with the service
// and the account as attributes.
class SecretServiceKeychain final : public Keychain {
public:
    // None when no Secret Service answers on the session bus, or when one that has to be started
    // does not start within a few seconds.
    static std::shared_ptr<SecretServiceKeychain> connect();

    Result<void> setSecret(const std::string& service, const std::string& account,
                           const std::string& secret) override;
    std::optional<std::string> secret(const std::string& service,
                                      const std::string& account) override;
    Result<void> removeSecret(const std::string& service, const std::string& account) override;
    std::string description() const override { return "the desktop's Secret Service"; }
    std::vector<std::string> accounts(const std::string& service) override;
};

} // namespace platform
