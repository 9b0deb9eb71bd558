#pragma once

#include "platform/keychain/HeldSecrets.h"

#include <mutex>

namespace platform::test {

// The desktop's keyring as a test needs it: secrets kept where no file shows them, each
// service's accounts listed in the order they were first stored.
class MemoryKeychain final : public Keychain {
public:
    Result<void> setSecret(const std::string& service, const std::string& account,
                           const std::string& secret) override {
        std::lock_guard lock(mutex_);
        held_.set(service, account, secret);
        return {};
    }
    std::optional<std::string> secret(const std::string& service,
                                      const std::string& account) override {
        std::lock_guard lock(mutex_);
        return held_.find(service, account);
    }
    Result<void> removeSecret(const std::string& service, const std::string& account) override {
        std::lock_guard lock(mutex_);
        held_.remove(service, account);
        return {};
    }
    std::string description() const override { return "the test's keyring"; }
    std::vector<std::string> accounts(const std::string& service) override {
        std::lock_guard lock(mutex_);
        return held_.accounts(service);
    }
    std::vector<Entry> entries() override {
        std::lock_guard lock(mutex_);
        return held_.entries();
    }

private:
    std::mutex mutex_;
    HeldSecrets held_;
};

} // namespace platform::test
