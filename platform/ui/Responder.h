#pragma once

#include "platform/ui/Geometry.h"

#include <string>

namespace platform::ui {

class View;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// One finger (or the mouse) at a window position.
struct Touch {
    TouchPhase phase = TouchPhase::Began;
    Point windowLocation;
    // The position in `view`'s coordinates; null means the window's.
    Point locationIn(const View* view) const;
};

// Keys and the editing chords a desktop keyboard makes of them (Shift+Tab, Shift+arrows,
// Ctrl+A/C/X/V): the host names the chord, so responders need no modifier state.
enum class Key {
    Return,
    Backspace,
    Delete,
    Escape,
    Tab,
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    Space,
    BackTab,
    SelectLeft,
    SelectRight,
    SelectHome,
    SelectEnd,
    SelectAll,
    Copy,
    Cut,
    Paste
};

// Something that takes touches and keys; what it does not take goes to its next responder
// (a view's controller, then its superview).
class Responder {
public:
    virtual ~Responder() = default;

    virtual Responder* nextResponder() const { return nullptr; }
    virtual bool canBecomeFirstResponder() const { return false; }

    virtual void touchesBegan(const Touch& t);
    virtual void touchesMoved(const Touch& t);
    virtual void touchesEnded(const Touch& t);
    virtual void touchesCancelled(const Touch& t);

    // Keys reach the first responder; false when nothing took them.
    virtual bool insertText(const std::string& text);
    virtual bool pressKey(Key key);
};

} // namespace platform::ui
