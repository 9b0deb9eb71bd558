#pragma once

#include "platform/keychain/Keychain.h"

#include <functional>
#include <memory>

namespace platform {

// A keychain whose store is chosen on a thread of its own and whose calls never hold the main
// queue: asking the session bus whether a Secret Service answers can take seconds, and a Secret
// Service may hold a call on a prompt nobody answers.
//
// What the store held once chosen, and every change since, is kept in memory, and reads are
// answered from there; on the main queue at once, elsewhere once the store is chosen. Changes
// reach the store in order, on the same thread: a caller off the main queue waits for the
// outcome of its change; one on the main queue goes on at once, and a change the store does not
// take is said once for its service in the console. A change made while the choice runs reaches
// the store once it is chosen.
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
    std::vector<Entry> entries() override;
    // The chosen store's answer; none is known while the choice runs, so a password given then
    // is judged when it reaches the store.
    bool keepsSecretsInTheClear() const override;
    Result<void> setPassword(const std::string& service, const std::string& account,
                             const std::string& password) override;

    // The keychain chosen; none while the choice runs and the caller is on the main queue.
    std::shared_ptr<Keychain> chosen() const;

private:
    struct Change;
    struct State;
    Result<void> change(Change change);

    std::shared_ptr<State> state_;
};

} // namespace platform
