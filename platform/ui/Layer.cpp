/*
 * Keeps a view's decoration, its mask and its running animations. Decoration setters store a value
 * and redraw the owning view. Animations are kept by key with a start time; advanceAnimations()
 * turns them into the values presentationValue() hands out, and gets called on every add and
 * remove as well as for later steps. Completion callbacks are put on the main queue, so they do
 * not run in the middle of a change to the layer.
 */
#include "platform/ui/Layer.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/ui/LayerAnimator.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace platform::ui {

Layer::~Layer() {
    // The mask points back at this view without owning it, so the link must be cut here. The
    // comparison spares a mask that another layer has taken over since.
    if (mask_ && mask_->maskedView_ == &owner_) {
        mask_->maskedView_ = nullptr;
    }
}

void Layer::changed() {
    owner_.setNeedsDisplay();
}

void Layer::setCornerRadius(double r) {
    cornerRadius_ = r;
    changed();
}

void Layer::setBorderWidth(double w) {
    borderWidth_ = w;
    changed();
}

void Layer::setBorderColor(const Color& c) {
    borderColor_ = c;
    changed();
}

bool Layer::masksToBounds() const {
    // Clipping has no copy here; the view's own switch is the single source.
    return owner_.clipsToBounds();
}

void Layer::setMasksToBounds(bool m) {
    owner_.setClipsToBounds(m);
}

void Layer::setShadowColor(const Color& c) {
    shadowColor_ = c;
    changed();
}

void Layer::setShadowOpacity(double o) {
    shadowOpacity_ = o;
    changed();
}

void Layer::setShadowOffset(Size s) {
    shadowOffset_ = s;
    changed();
}

void Layer::setShadowRadius(double r) {
    shadowRadius_ = r;
    changed();
}

void Layer::setGradient(std::optional<LayerGradient> g) {
    gradient_ = std::move(g);
    changed();
}

void Layer::setMask(std::shared_ptr<View> mask) {
    // The old mask is unlinked before the new one is linked, so setting the same mask twice leaves
    // it linked.
    if (mask_ && mask_->maskedView_ == &owner_) {
        mask_->maskedView_ = nullptr;
    }
    mask_ = std::move(mask);
    if (mask_) {
        mask_->maskedView_ = &owner_;
    }
    changed();
}

} // namespace platform::ui

namespace platform::ui {

void Layer::addAnimation(LayerAnimation::Ptr animation, const std::string& key) {
    if (!animation) {
        return;
    }
    // One animation per key: an earlier one under this key stops and reports false.
    removeAnimation(key);
    TimePoint now = mainQueue().clock().now();
    TimePoint start = now + animation->beginDelay;
    animations_.push_back({key, std::move(animation), start, false});
    // Presents the first values at once, without waiting for the animator's next step.
    advanceAnimations(now);
    LayerAnimator::shared().track(owner_);
}

void Layer::removeAnimation(const std::string& key) {
    auto it = std::find_if(animations_.begin(), animations_.end(),
                           [&](const Running& r) { return r.key == key; });
    if (it == animations_.end()) {
        return;
    }
    Running running = std::move(*it);
    // Taken off the list before it is stopped, so the advance below no longer presents its values.
    animations_.erase(it);
    stop(std::move(running), false);
    advanceAnimations(mainQueue().clock().now());
}

void Layer::removeAllAnimations() {
    // Moved out and then cleared, since a moved-from vector has no promised contents.
    auto all = std::move(animations_);
    animations_.clear();
    for (auto& running : all) {
        stop(std::move(running), false);
    }
    advanceAnimations(mainQueue().clock().now());
}

LayerAnimation::Ptr Layer::animationForKey(const std::string& key) const {
    for (const auto& running : animations_) {
        if (running.key == key) {
            return running.animation;
        }
    }
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& running : animations_) {
        keys.push_back(running.key);
    }
    return keys;
}

std::optional<AnimationValue> Layer::presentationValue(const std::string& keyPath) const {
    // Values date from the last advance; none means that no animation drives this key path now.
    if (auto it = presented_.find(keyPath); it != presented_.end()) {
        return it->second;
    }
    return std::nullopt;
}

// A finished animation reports once; it leaves the layer unless it was asked to stay drawn.
bool Layer::advanceAnimations(TimePoint now) {
    bool hadValues = !presented_.empty();
    // Rebuilt from nothing on each step, so the values of an animation that has gone do not
    // linger.
    presented_.clear();
    bool running = false;
    std::vector<Running> ended;
    for (auto it = animations_.begin(); it != animations_.end();) {
        const auto& animation = *it->animation;
        // Negative during a begin delay: 0.2 s into a delay of 0.5 s it is -0.3, so nothing is
        // presented yet, but the animation still counts as running.
        double elapsed = std::chrono::duration<double>(now - it->start).count();
        bool over = elapsed >= animation.activeSeconds();
        if (over && animation.removedOnCompletion) {
            ended.push_back(std::move(*it));
            it = animations_.erase(it);
            continue;
        }
        if (elapsed >= 0) {
            for (auto& value : animation.valuesAt(elapsed)) {
                // Animations are visited in the order they were added, so the later one wins on a
                // shared key path.
                presented_[value.keyPath] = std::move(value.value);
            }
        }
        if (over && !it->reported) {
            // An animation that stays drawn passes here on every step; the flag limits it to one
            // report and keeps stop() quiet when it is removed later.
            it->reported = true;
            if (animation.onStop) {
                mainQueue().async([done = animation.onStop] { done(true); });
            }
        }
        running = running || !over;
        ++it;
    }
    for (auto& e : ended) {
        stop(std::move(e), true);
    }
    // The check on earlier values gives one more redraw after the last animation leaves, to show
    // the view without them.
    if (hadValues || !presented_.empty()) {
        changed();
    }
    // False once all that remains has finished, even if finished animations are still drawn.
    return running;
}

void Layer::stop(Running running, bool finished) {
    if (running.reported || !running.animation->onStop) {
        return;
    }
    // Copies the callback into the queued block, so it outlives the animation record.
    mainQueue().async([done = running.animation->onStop, finished] { done(finished); });
}

} // namespace platform::ui
