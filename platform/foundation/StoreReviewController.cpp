/*
 * Passes a review request to the installed handler, or logs it when there is none. The handler is
 * shared by all threads under a mutex.
 */
#include "platform/foundation/StoreReviewController.h"

#include "platform/foundation/Log.h"

#include <mutex>

namespace platform {

namespace {
std::mutex handlerMutex;
std::function<void()> handler;
} // namespace

void StoreReviewController::requestReview() {
    // Called from a copy after unlocking, so the handler may itself call setHandler without
    // deadlocking.
    std::function<void()> h;
    {
        std::lock_guard lock(handlerMutex);
        h = handler;
    }
    if (h) {
        h();
        return;
    }
    log("StoreReviewController: review requested; no app store on this system");
}

void StoreReviewController::setHandler(std::function<void()> h) {
    std::lock_guard lock(handlerMutex);
    handler = std::move(h);
}

} // namespace platform
