/*
 * Turns touches into highlight changes and control events. The setters call stateChanged only when
 * a flag really changes. The touch methods go through the virtual setHighlighted, so a subclass
 * that overrides it hears of touches too.
 */
#include "platform/ui/Control.h"

namespace platform::ui {

void Control::setEnabled(bool e) {
    if (e != enabled_) {
        enabled_ = e;
        stateChanged();
    }
}

void Control::setSelected(bool s) {
    if (s != selected_) {
        selected_ = s;
        stateChanged();
    }
}

void Control::setHighlighted(bool h) {
    if (h != highlighted_) {
        highlighted_ = h;
        stateChanged();
    }
}

ControlState Control::state() const {
    if (!enabled_) {
        return ControlState::Disabled;
    }
    if (highlighted_) {
        return ControlState::Highlighted;
    }
    return selected_ ? ControlState::Selected : ControlState::Normal;
}

void Control::addAction(ControlEvent event, Action action) {
    actions_.emplace_back(event, std::move(action));
}

void Control::sendActions(ControlEvent event) {
    // Keep the control alive and the list stable while actions run: an action may remove it.
    auto self = weak_from_this().lock();
    // Running over a copy lets an action add or remove actions; such changes count from the next
    // event.
    auto actions = actions_;
    for (auto& [e, action] : actions) {
        if (e == event && action) {
            action(*this);
        }
    }
}

void Control::touchesBegan(const Touch&) {
    if (!enabled_) {
        return;
    }
    setHighlighted(true);
    sendActions(ControlEvent::TouchDown);
}

void Control::touchesMoved(const Touch& t) {
    if (enabled_) {
        // Sliding off the control drops the highlight, sliding back restores it.
        setHighlighted(pointInside(t.locationIn(this)));
    }
}

void Control::touchesEnded(const Touch& t) {
    if (!enabled_) {
        return;
    }
    // The highlight is cleared before the actions run, so they find the touch already over.
    setHighlighted(false);
    sendActions(pointInside(t.locationIn(this)) ? ControlEvent::TouchUpInside
                                                : ControlEvent::TouchUpOutside);
}

// A cancelled touch sends no event, so no action runs.
void Control::touchesCancelled(const Touch&) {
    setHighlighted(false);
}

} // namespace platform::ui
