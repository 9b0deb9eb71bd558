#include "platform/ui/LayerAnimator.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace platform::ui {

namespace {

constexpr Duration frameInterval = std::chrono::microseconds(16667);

} // namespace

LayerAnimator& LayerAnimator::shared() {
    static LayerAnimator* animator = new LayerAnimator();
    return *animator;
}

void LayerAnimator::track(View& view) {
    auto weak = view.weak_from_this();
    if (weak.expired()) {
        return;
    }
    bool known = std::any_of(views_.begin(), views_.end(),
                             [&](const std::weak_ptr<View>& v) { return v.lock().get() == &view; });
    if (!known) {
        views_.push_back(weak);
    }
    scheduleTick();
}

// As with block animations, a main queue cleared for a fresh test loop drops the pending frame;
// the check keeps the animations going after that.
void LayerAnimator::scheduleTick() {
    if (views_.empty() || (tick_ && mainQueue().core().hasTimer(*tick_))) {
        return;
    }
    tick_ = mainQueue().after(frameInterval, [this] {
        tick_.reset();
        tick();
    });
}

void LayerAnimator::tick() {
    TimePoint now = mainQueue().clock().now();
    auto views = views_;
    views_.clear();
    for (auto& weak : views) {
        auto view = weak.lock();
        if (view && view->layer().advanceAnimations(now)) {
            views_.push_back(weak);
        }
    }
    scheduleTick();
}

} // namespace platform::ui
