#pragma once

#include "platform/dispatch/Queue.h"

#include <functional>
#include <optional>

namespace platform::ui {

// One pending animation frame on the main queue's clock, 1/60 s ahead: what drives block and
// layer animations alike.
class FrameTicker {
public:
    explicit FrameTicker(std::function<void()> onFrame) : onFrame_(std::move(onFrame)) {}

    // Asks for the next frame unless one is already pending.
    void request();

private:
    std::function<void()> onFrame_;
    std::optional<TimerId> pending_;
};

} // namespace platform::ui
