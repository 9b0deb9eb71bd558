/*
 * Settles which recognizers may act on a touch. begin() gathers them from the view chain and
 * deliver() feeds them each phase; the state changes they make come back through stateChanged(),
 * which fires actions, parks a recognizer in waiting_ or lets it exclude the others. A failure can
 * release a parked one, which then excludes others in turn. active_ owns its recognizers while
 * they are in play, and finishIfDone() resets them once the touch is up and nothing is live or
 * waiting.
 */
#include "platform/ui/GestureArena.h"

#include "platform/ui/View.h"

#include <algorithm>
#include <utility>

namespace platform::ui {

namespace {

bool isLive(GestureState s) {
    return s == GestureState::Possible || s == GestureState::Began || s == GestureState::Changed;
}

bool allowsBoth(GestureRecognizer& a, GestureRecognizer& b) {
    return (a.delegate() && a.delegate()->shouldRecognizeSimultaneously(a, b)) ||
           (b.delegate() && b.delegate()->shouldRecognizeSimultaneously(b, a));
}

} // namespace

GestureArena::GestureArena(std::function<void()> cancelTouchesInView)
    : cancelTouchesInView_(std::move(cancelTouchesInView)) {}

GestureArena::~GestureArena() {
    // Recognizers can outlive the arena through their other owners, so their pointers back to it
    // are cleared.
    for (auto& r : active_) {
        r->arena_ = nullptr;
    }
}

void GestureArena::begin(View* hit, const Touch& touch) {
    std::vector<std::shared_ptr<GestureRecognizer>> joining;
    for (View* v = hit; v; v = v->superview()) {
        for (auto& r : v->gestureRecognizers()) {
            // A recognizer plays in one arena at a time; one still held by another arena does not
            // join.
            bool takes = r->isEnabled() && (!r->arena_ || r->arena_ == this) &&
                         (!r->delegate() || r->delegate()->shouldReceiveTouch(*r, touch));
            if (takes) {
                joining.push_back(r);
            }
        }
    }
    // Only a recognizer between the touches of one gesture (a tap waiting for its next tap)
    // carries over; anything else left from the last touch ends here.
    auto old = std::exchange(active_, {});
    waiting_.clear();
    for (auto& r : old) {
        bool carries = !touchDown_ && r->state_ == GestureState::Possible &&
                       std::find(joining.begin(), joining.end(), r) != joining.end();
        if (carries) {
            active_.push_back(r);
            continue;
        }
        // The state is set directly, because setState() would come back through stateChanged() and
        // could empty the lists while they are being rebuilt.
        if (r->state_ == GestureState::Began || r->state_ == GestureState::Changed) {
            r->state_ = GestureState::Cancelled;
            r->fireActions();
        }
        r->arena_ = nullptr;
        r->reset();
    }
    for (auto& r : joining) {
        if (std::find(active_.begin(), active_.end(), r) == active_.end()) {
            r->arena_ = this;
            active_.push_back(r);
        }
    }
    taken_ = false;
    touchDown_ = true;
}

void GestureArena::deliver(const Touch& touch) {
    // Handlers can change active_, so the loop walks a copy and checks each recognizer again. One
    // excluded by an earlier recognizer in this same pass has Failed and is skipped.
    for (auto& r : std::vector<std::shared_ptr<GestureRecognizer>>(active_)) {
        if (!isActive(*r) || !isLive(r->state_)) {
            continue;
        }
        switch (touch.phase) {
        case TouchPhase::Began:
            r->touchesBegan(touch);
            break;
        case TouchPhase::Moved:
            r->touchesMoved(touch);
            break;
        case TouchPhase::Ended:
            r->touchesEnded(touch);
            break;
        case TouchPhase::Cancelled:
            r->touchesCancelled(touch);
            break;
        }
    }
    if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled) {
        // Cleared only after the loop, so that a recognizer finishing early does not reset the
        // others before they have seen the touch end.
        touchDown_ = false;
        finishIfDone();
    }
}

void GestureArena::stateChanged(GestureRecognizer& r, GestureState from) {
    GestureState s = r.state_;
    if (s == GestureState::Failed) {
        std::erase_if(waiting_, [&](auto& w) { return w.lock().get() == &r; });
        releaseWaiting();
        finishIfDone();
        return;
    }
    // Recognition is entering Began, or going straight from Possible to Ended as a tap-like
    // gesture does. Ended after Began is only a later step and goes to the actions below.
    bool recognising =
        s == GestureState::Began || (s == GestureState::Ended && from == GestureState::Possible);
    if (recognising) {
        if (r.delegate() && !r.delegate()->gestureRecognizerShouldBegin(r)) {
            r.state_ = GestureState::Failed;
            releaseWaiting();
            finishIfDone();
            return;
        }
        if (waitsForFailure(r)) {
            // The recognizer keeps its new state, but its actions stay back until releaseWaiting()
            // finds nothing left to wait for.
            waiting_.push_back(r.weak_from_this());
            return;
        }
        recognised(r);
        return;
    }
    bool held = std::any_of(waiting_.begin(), waiting_.end(),
                            [&](auto& w) { return w.lock().get() == &r; });
    // Further changes of a held recognizer fire nothing, since its recognition has not been
    // announced yet.
    if (held) {
        return;
    }
    r.fireActions();
    finishIfDone();
}

void GestureArena::forget(GestureRecognizer& r) {
    std::erase_if(waiting_, [&](auto& w) { return w.lock().get() == &r; });
    // active_ may hold the last reference; without this one the erase could destroy `r` before the
    // lines below use it.
    auto keep = r.weak_from_this().lock();
    std::erase_if(active_, [&](auto& a) { return a.get() == &r; });
    r.arena_ = nullptr;
    r.reset();
}

bool GestureArena::isActive(const GestureRecognizer& r) const {
    return std::any_of(active_.begin(), active_.end(), [&](auto& a) { return a.get() == &r; });
}

// Waiting goes on while a recognizer it must see fail is still in play here.
bool GestureArena::waitsForFailure(const GestureRecognizer& r) const {
    return std::any_of(r.mustFail_.begin(), r.mustFail_.end(), [&](auto& weak) {
        auto other = weak.lock();
        // Only a recognizer that is in play and still undecided blocks; one that is gone, or never
        // joined this touch, counts as no obstacle.
        return other && isActive(*other) && other->state_ == GestureState::Possible;
    });
}

void GestureArena::recognised(GestureRecognizer& r) {
    auto keep = r.weak_from_this().lock();
    // The others fail before any action runs, so actions see the outcome settled; only then are
    // those waiting on them released.
    excludeOthers(r);
    if (r.cancelsTouchesInView_) {
        take();
    }
    r.fireActions();
    releaseWaiting();
    finishIfDone();
}

void GestureArena::excludeOthers(GestureRecognizer& winner) {
    for (auto& other : std::vector<std::shared_ptr<GestureRecognizer>>(active_)) {
        if (other.get() == &winner || !isActive(*other)) {
            continue;
        }
        bool pending = std::any_of(waiting_.begin(), waiting_.end(),
                                   [&](auto& w) { return w.lock() == other; });
        // A gesture already announced is left to run on; undecided and held ones can still be
        // excluded.
        if (other->state_ != GestureState::Possible && !pending) {
            continue;
        }
        // A failure requirement outranks the delegates' consent. The state is set directly, and
        // recognised() releases any waiters afterwards.
        if (other->requiresToFail(winner) || !allowsBoth(winner, *other)) {
            std::erase_if(waiting_, [&](auto& w) { return w.lock() == other; });
            other->state_ = GestureState::Failed;
        }
    }
}

void GestureArena::releaseWaiting() {
    // recognised() can alter waiting_, so the scan starts afresh after each release and ends when
    // a full pass releases none.
    for (bool changed = true; changed;) {
        changed = false;
        for (auto& weak : std::vector<std::weak_ptr<GestureRecognizer>>(waiting_)) {
            auto r = weak.lock();
            if (!r || waitsForFailure(*r)) {
                continue;
            }
            std::erase_if(waiting_, [&](auto& w) { return w.lock() == r; });
            recognised(*r);
            changed = true;
            break;
        }
    }
}

void GestureArena::finishIfDone() {
    if (touchDown_ || !waiting_.empty()) {
        return;
    }
    bool live =
        std::any_of(active_.begin(), active_.end(), [](auto& r) { return isLive(r->state_); });
    if (live) {
        return;
    }
    auto done = std::exchange(active_, {});
    for (auto& r : done) {
        r->arena_ = nullptr;
        r->reset();
    }
}

void GestureArena::take() {
    if (taken_) {
        return;
    }
    // Set before the callback, so a nested call returns at once. A gesture recognised after the
    // touch has lifted takes it without cancelling the view.
    taken_ = true;
    if (touchDown_ && cancelTouchesInView_) {
        cancelTouchesInView_();
    }
}

} // namespace platform::ui
