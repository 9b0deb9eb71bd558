/*
 * Advances the layer animations of the tracked views with one shared time per tick. Views that are
 * gone or have nothing left to animate drop out, and a new tick is requested only while some view
 * remains.
 */
#include "platform/ui/LayerAnimator.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace platform::ui {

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

void LayerAnimator::scheduleTick() {
    if (!views_.empty()) {
        ticker_.request();
    }
}

void LayerAnimator::tick() {
    TimePoint now = mainQueue().clock().now();
    // Walks a copy, so a track call made while a view advances can append to views_ without
    // upsetting the loop.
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
