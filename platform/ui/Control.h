/*
 * Declares the base for touchable controls: independent flags, a state derived from them, and a
 * list of actions keyed by event. The touch handlers set the highlight and send the touch events.
 * A flag change reaches subclasses through stateChanged, which by default asks for a redraw.
 */
#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <vector>

namespace platform::ui {

// Control's own touch handlers send only the three touch events; ValueChanged and the editing
// events are left to subclasses.
enum class ControlEvent {
    TouchDown,
    TouchUpInside,
    TouchUpOutside,
    ValueChanged,
    EditingDidBegin,
    EditingChanged,
    EditingDidEnd,
    EditingDidEndOnExit,
};

enum class ControlState { Normal, Highlighted, Disabled, Selected };

// A view that turns touches into actions (target-action as functions).
class Control : public View {
public:
    using Action = std::function<void(Control&)>;

    using View::View;

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool e);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool s);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool h);
    // Disabled wins over highlighted, highlighted over selected.
    ControlState state() const;

    void addAction(ControlEvent event, Action action);
    void removeAllActions() { actions_.clear(); }
    void sendActions(ControlEvent event);

    void touchesBegan(const Touch& t) override;
    void touchesMoved(const Touch& t) override;
    void touchesEnded(const Touch& t) override;
    void touchesCancelled(const Touch& t) override;

protected:
    // Called when enabled, selected or highlighted changed.
    virtual void stateChanged() { setNeedsDisplay(); }

private:
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    // Kept in the order added; one event may have several actions, which run in that order.
    std::vector<std::pair<ControlEvent, Action>> actions_;
};

} // namespace platform::ui
