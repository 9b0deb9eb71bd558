#pragma once

#include "platform/ui/GestureRecognizer.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

class View;

// The window's referee for the recognizers a touch reaches: it feeds them the touch, holds back
// one that must wait for another to fail, lets one recognised gesture exclude the rest (unless
// their delegates allow both), and tells the window when the touched view loses the touch.
class GestureArena {
public:
    // Called once when a recognised gesture takes the touch away from the touched view.
    explicit GestureArena(std::function<void()> cancelTouchesInView);
    ~GestureArena();
    GestureArena(const GestureArena&) = delete;
    GestureArena& operator=(const GestureArena&) = delete;

    // A touch starts on `hit`: the recognizers of `hit` and of every view above it that take the
    // touch join (those still waiting from an earlier touch, such as a second tap, stay).
    void begin(View* hit, const Touch& touch);
    void deliver(const Touch& touch);
    // Whether a recognised gesture has taken the current touch from the touched view.
    bool touchTaken() const { return taken_; }

    // From GestureRecognizer::setState.
    void stateChanged(GestureRecognizer& r, GestureState from);
    // A recognizer going away or being detached.
    void forget(GestureRecognizer& r);

private:
    bool isActive(const GestureRecognizer& r) const;
    bool waitsForFailure(const GestureRecognizer& r) const;
    void recognised(GestureRecognizer& r);
    void excludeOthers(GestureRecognizer& winner);
    void releaseWaiting();
    void finishIfDone();
    void take();

    std::function<void()> cancelTouchesInView_;
    std::vector<std::shared_ptr<GestureRecognizer>> active_;
    std::vector<std::weak_ptr<GestureRecognizer>> waiting_;
    bool taken_ = false;
    bool touchDown_ = false;
};

} // namespace platform::ui
