/*
 * Answers whether the desktop can open a URL and starts the handler registered for its scheme,
 * through GIO. One process-wide opener sits behind a mutex and can be swapped with setShared. Both
 * desktop calls pass the same scheme check before they reach GIO, so "file" URLs are refused in
 * each.
 */
#include "platform/foundation/URLOpener.h"

#include "platform/foundation/Log.h"

#include <gio/gio.h>
#include <mutex>

namespace platform {

namespace {

std::mutex openerMutex;

// Built on first use, so it does not depend on the order in which static objects start. Callers
// hold openerMutex.
std::shared_ptr<URLOpener>& current() {
    static std::shared_ptr<URLOpener> opener = std::make_shared<DesktopURLOpener>();
    return opener;
}

} // namespace

URLOpener& URLOpener::shared() {
    std::lock_guard lock(openerMutex);
    return *current();
}

void URLOpener::setShared(std::shared_ptr<URLOpener> opener) {
    std::lock_guard lock(openerMutex);
    // A null opener brings back the desktop's own.
    current() = opener ? std::move(opener) : std::make_shared<DesktopURLOpener>();
}

namespace {

// Addresses come from web pages; a page must not get local files opened in desktop programs.
bool mayHandOver(const URL& url) {
    return url.scheme() != "file";
}

} // namespace

bool DesktopURLOpener::canOpenURL(const URL& url) {
    if (!mayHandOver(url)) {
        return false;
    }
    GAppInfo* app = g_app_info_get_default_for_uri_scheme(url.scheme().c_str());
    if (!app) {
        return false;
    }
    // GIO hands over a reference with the answer, and only its existence matters here.
    g_object_unref(app);
    return true;
}

bool DesktopURLOpener::openURL(const URL& url) {
    if (!mayHandOver(url)) {
        log("URLOpener: local files are not handed to the desktop: " + url.absoluteString());
        return false;
    }
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(url.absoluteString().c_str(), nullptr, &error)) {
        return true;
    }
    log(std::string("URLOpener: cannot open ") + url.absoluteString() + ": " +
        (error ? error->message : "no handler"));
    g_clear_error(&error);
    return false;
}

} // namespace platform
