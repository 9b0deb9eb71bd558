/*
 * Keeps one process-wide set of screens behind a mutex; callers get a shared pointer of their own,
 * so replacing the set does not destroy one still in use.
 */
#include "payment/checkout/KLVCheckoutScreens.h"

#include <mutex>

namespace payment {
namespace {

// Built on first use, so static initialisation order does not matter.
std::mutex& installedLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<KLVCheckoutScreens>& installed() {
    static std::shared_ptr<KLVCheckoutScreens> screens;
    return screens;
}

} // namespace

void setCheckoutScreens(std::shared_ptr<KLVCheckoutScreens> screens) {
    std::lock_guard<std::mutex> guard(installedLock());
    installed() = std::move(screens);
}

std::shared_ptr<KLVCheckoutScreens> checkoutScreens() {
    std::lock_guard<std::mutex> guard(installedLock());
    return installed();
}

} // namespace payment
