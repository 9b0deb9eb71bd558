#pragma once

#include "platform/keychain/Keychain.h"

#include <chrono>

namespace platform {

// Secrets in the desktop's Secret Service, as items of the app's own schema with the service
// and the account as attributes. Every call is bounded: one the service leaves unanswered (a
// prompt nobody answers, a service that owns its name and never replies) is given up on, and
// reports so, once its bound has passed.
class SecretServiceKeychain final : public Keychain {
public:
    static constexpr long noAnswerCode = 3;

    struct Bounds {
        // The whole choice: whether a Secret Service answers, and opening a session with it.
        std::chrono::milliseconds choice{5000};
        // Each later call, prompts included: time for a person to answer the desktop's prompt,
        // not for a prompt left open to hold the call for ever.
        std::chrono::milliseconds call{30000};
    };

    explicit SecretServiceKeychain(Bounds bounds);

    // None when no Secret Service answers on the session bus within the choice's bound.
    static std::shared_ptr<SecretServiceKeychain> connect(Bounds bounds);
    static std::shared_ptr<SecretServiceKeychain> connect();

    Result<void> setSecret(const std::string& service, const std::string& account,
                           const std::string& secret) override;
    std::optional<std::string> secret(const std::string& service,
                                      const std::string& account) override;
    Result<void> removeSecret(const std::string& service, const std::string& account) override;
    std::string description() const override { return "the desktop's Secret Service"; }
    std::vector<std::string> accounts(const std::string& service) override;
    std::vector<Entry> entries() override;

private:
    Bounds bounds_;
};

} // namespace platform
