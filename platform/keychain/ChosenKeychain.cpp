#include "platform/keychain/ChosenKeychain.h"

#include "platform/dispatch/MainQueue.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

struct ChosenKeychain::Choice {
    std::mutex mutex;
    std::condition_variable made;
    bool done = false;
    std::shared_ptr<Keychain> keychain;
};

namespace {

Error notChosenYet() {
    return Error("app.till.keychain", 2, "the keychain is still being opened");
}

} // namespace

ChosenKeychain::ChosenKeychain(Chooser choose) : choice_(std::make_shared<Choice>()) {
    // The thread holds the choice, not this object: a keychain dropped while the bus is slow
    // leaves the thread to finish on its own.
    std::thread([choice = choice_, choose = std::move(choose)] {
        auto keychain = choose();
        std::lock_guard lock(choice->mutex);
        choice->keychain = std::move(keychain);
        choice->done = true;
        choice->made.notify_all();
    }).detach();
}

ChosenKeychain::~ChosenKeychain() = default;

std::shared_ptr<Keychain> ChosenKeychain::chosen() const {
    std::unique_lock lock(choice_->mutex);
    if (!mainQueue().isCurrent()) {
        choice_->made.wait(lock, [this] { return choice_->done; });
    }
    return choice_->keychain;
}

Result<void> ChosenKeychain::setSecret(const std::string& service, const std::string& account,
                                       const std::string& secret) {
    auto keychain = chosen();
    return keychain ? keychain->setSecret(service, account, secret) : notChosenYet();
}

std::optional<std::string> ChosenKeychain::secret(const std::string& service,
                                                  const std::string& account) {
    auto keychain = chosen();
    return keychain ? keychain->secret(service, account) : std::nullopt;
}

Result<void> ChosenKeychain::removeSecret(const std::string& service, const std::string& account) {
    auto keychain = chosen();
    return keychain ? keychain->removeSecret(service, account) : notChosenYet();
}

std::string ChosenKeychain::description() const {
    std::lock_guard lock(choice_->mutex);
    return choice_->keychain ? choice_->keychain->description() : "a keychain still being opened";
}

std::vector<std::string> ChosenKeychain::accounts(const std::string& service) {
    auto keychain = chosen();
    return keychain ? keychain->accounts(service) : std::vector<std::string>{};
}

} // namespace platform
