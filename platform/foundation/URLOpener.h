#pragma once

#include "platform/foundation/URL.h"

#include <memory>

namespace platform {

// Hands URLs to the desktop: the handler registered for the URL's scheme opens it.
class URLOpener {
public:
    virtual ~URLOpener() = default;

    // True when some installed handler claims the URL's scheme.
    virtual bool canOpenURL(const URL& url) = 0;
    // True when the handler was started.
    virtual bool openURL(const URL& url) = 0;

    // The desktop's opener unless a test has put another in its place.
    static URLOpener& shared();
    static void setShared(std::shared_ptr<URLOpener> opener);
};

// The desktop's handlers, through GIO's default applications for URI schemes. Local files
// ("file:") are never handed over.
class DesktopURLOpener final : public URLOpener {
public:
    bool canOpenURL(const URL& url) override;
    bool openURL(const URL& url) override;
};

} // namespace platform
