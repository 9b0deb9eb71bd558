#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Queue.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {

class GestureArena;
class GestureRecognizer;
class View;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

// Answers for a recognizer; every answer defaults to letting the recognizer go on alone.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    // Asked when a touch starts, before the recognizer sees it.
    virtual bool shouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    virtual bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) {
        return false;
    }
};

// Turns the touches of the view it is attached to (or of views inside it) into one gesture.
// The window feeds it every touch before the touched view, so a recognised gesture can take
// the touch away from the view (cancelsTouchesInView).
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Ptr = std::shared_ptr<GestureRecognizer>;
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {});
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    void addTarget(Action action);
    GestureState state() const { return state_; }
    View* view() const { return view_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);
    GestureRecognizerDelegate* delegate() const { return delegate_; }
    void setDelegate(GestureRecognizerDelegate* d) { delegate_ = d; }
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool c) { cancelsTouchesInView_ = c; }
    // This recognizer recognises only once `other` has failed; it fails when `other` succeeds.
    void requireToFail(const Ptr& other);
    bool requiresToFail(const GestureRecognizer& other) const;
    // Where the touch is (or was last), in `view`'s coordinates; null: the window's.
    Point locationIn(const View* view) const;

    // Fed by the window.
    virtual void touchesBegan(const Touch& t);
    virtual void touchesMoved(const Touch& t);
    virtual void touchesEnded(const Touch& t);
    virtual void touchesCancelled(const Touch& t);
    // Back to Possible once the gesture is over; subclasses drop their own state.
    virtual void reset();

protected:
    // Moves the state on; recognition, failure and the actions go through the window's arena.
    void setState(GestureState s);
    static TimePoint now();
    // Moves to `s` after `seconds` on the main queue's clock, unless the gesture has left
    // Possible by then or the timer is stopped (one timer at a time).
    void stateAfter(double seconds, GestureState s);
    void stopTimer();

private:
    friend class GestureArena;
    friend class View;

    void fireActions();

    GestureState state_ = GestureState::Possible;
    View* view_ = nullptr;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    GestureRecognizerDelegate* delegate_ = nullptr;
    std::vector<Action> actions_;
    std::vector<std::weak_ptr<GestureRecognizer>> mustFail_;
    Point lastLocation_;
    GestureArena* arena_ = nullptr;
    std::optional<TimerId> timer_;
};

} // namespace platform::ui
