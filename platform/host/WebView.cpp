/*
 * Keeps the one process-wide factory that makes web views, and routes script messages to their
 * handlers. setFactory has to run before make, which otherwise logs and returns null.
 */
#include "platform/host/WebView.h"

#include "platform/foundation/Log.h"

#include <mutex>

namespace platform {

namespace {
std::mutex factoryMutex;
WebView::Factory factory;
} // namespace

bool isNavigationCancellation(const Error& error) {
    return error.is(kWebKitErrorDomain, kWebKitErrorFrameLoadInterruptedByPolicyChange) ||
           error.is(kURLErrorDomain, kURLErrorCancelled);
}

std::shared_ptr<WebView> WebView::make(const WebViewConfiguration& configuration) {
    Factory f;
    {
        std::lock_guard lock(factoryMutex);
        // Copied so that the factory runs outside the lock; one that itself called make or
        // setFactory would otherwise deadlock on the mutex.
        f = factory;
    }
    if (!f) {
        log("WebView: no web engine is installed");
        return nullptr;
    }
    return f(configuration);
}

void WebView::setFactory(Factory f) {
    std::lock_guard lock(factoryMutex);
    factory = std::move(f);
}

void UserContentController::addScriptMessageHandler(std::weak_ptr<ScriptMessageHandler> handler,
                                                    std::string name) {
    registrations_.push_back({std::move(name), std::move(handler)});
}

bool UserContentController::deliver(const ScriptMessage& message) {
    for (const auto& registration : registrations_) {
        if (registration.name != message.name) {
            continue;
        }
        // A dead handler does not end the search: with two entries for one name, the second gets
        // the message once the first has gone.
        if (auto handler = registration.handler.lock()) {
            handler->userContentControllerDidReceiveScriptMessage(*this, message);
            return true;
        }
    }
    return false;
}

} // namespace platform
