#pragma once

#include <functional>

namespace platform {

// The system's request for an app rating. This desktop has no app store, so the request is
// noted on the console and no prompt appears; tests replace the handler to see the request.
class StoreReviewController {
public:
    static void requestReview();
    static void setHandler(std::function<void()> handler);
};

} // namespace platform
