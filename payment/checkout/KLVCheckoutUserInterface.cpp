/*
 * Holds the process-wide user interface and lends out a silent one while none is installed, so
 * callers need no null check.
 */
#include "payment/checkout/KLVCheckoutUserInterface.h"

#include <mutex>

namespace payment {
namespace {

class SilentOverlay final : public KLVActivityOverlay {
public:
    void dismiss() override {}
    void dismissWithSuccess(bool) override {}
};

class SilentUserInterface final : public KLVCheckoutUserInterface {
public:
    // Hands out an object rather than null, so the handle can be dismissed just like a real
    // overlay.
    std::shared_ptr<KLVActivityOverlay> showActivityOverlay() override {
        return std::make_shared<SilentOverlay>();
    }
    void showStandardAlert(const platform::Error&) override {}
};

std::mutex& installedLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<KLVCheckoutUserInterface>& installed() {
    static std::shared_ptr<KLVCheckoutUserInterface> userInterface;
    return userInterface;
}

} // namespace

void setCheckoutUserInterface(std::shared_ptr<KLVCheckoutUserInterface> userInterface) {
    std::lock_guard<std::mutex> guard(installedLock());
    installed() = std::move(userInterface);
}

std::shared_ptr<KLVCheckoutUserInterface> checkoutUserInterface() {
    // One silent instance serves all calls; the language makes its first construction thread-safe,
    // so it needs no lock.
    static const auto silent = std::make_shared<SilentUserInterface>();
    std::lock_guard<std::mutex> guard(installedLock());
    // The test and the copy share one lock, so the slot cannot be emptied between them.
    return installed() ? installed() : silent;
}

} // namespace payment
