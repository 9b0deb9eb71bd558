#pragma once

#include "platform/ui/Control.h"

namespace platform::ui {

// An on/off switch: a tap flips it and sends ValueChanged; setOn from code sends nothing.
class Switch : public Control {
public:
    static constexpr double kWidth = 51;
    static constexpr double kHeight = 31;

    Switch();

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    const Color& onTintColor() const { return onTint_; }
    void setOnTintColor(const Color& c);

    void touchesEnded(const Touch& t) override;
    void draw(GraphicsContext& ctx, const Rect& rect) override;

private:
    bool on_ = false;
    Color onTint_{0.3, 0.85, 0.39, 1};
};

} // namespace platform::ui
