#pragma once

#include "platform/keychain/Keychain.h"

#include <functional>
#include <memory>

namespace platform {

// A keychain whose store is chosen on a thread of its own: asking the session bus whether a
// Secret Service answers can take seconds, and the main queue must never wait on it. Off the main
// queue a call waits for the choice; on the main queue, a call made before the choice is known
// finds nothing and stores nothing, and says so in its error.
class ChosenKeychain final : public Keychain {
public:
    using Chooser = std::function<std::shared_ptr<Keychain>()>;

    // Starts `choose` at once on its own thread.
    explicit ChosenKeychain(Chooser choose);
    ~ChosenKeychain() override;
    ChosenKeychain(const ChosenKeychain&) = delete;
    ChosenKeychain& operator=(const ChosenKeychain&) = delete;

    Result<void> setSecret(const std::string& service, const std::string& account,
                           const std::string& secret) override;
    std::optional<std::string> secret(const std::string& service,
                                      const std::string& account) override;
    Result<void> removeSecret(const std::string& service, const std::string& account) override;
    std::string description() const override;
    std::vector<std::string> accounts(const std::string& service) override;

    // The keychain chosen; none while the choice runs and the caller is on the main queue.
    std::shared_ptr<Keychain> chosen() const;

private:
    struct Choice;
    std::shared_ptr<Choice> choice_;
};

} // namespace platform
