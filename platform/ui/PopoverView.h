#pragma once

#include "platform/ui/View.h"

namespace platform::ui {

// Where a popover's arrow points: at the anchor above (Up), below (Down), on the left or on the
// right of the popover. Bits, so a caller can allow several.
enum PopoverArrowDirection : unsigned {
    PopoverArrowUp = 1u << 0,
    PopoverArrowDown = 1u << 1,
    PopoverArrowLeft = 1u << 2,
    PopoverArrowRight = 1u << 3,
    PopoverArrowAny = 0xf,
};

// The popover's chrome: a dark rounded box with an arrow on one edge pointing at the anchor, and
// the content inside the box. The frame covers box and arrow.
class PopoverView : public View {
public:
    static constexpr double arrowHeight = 13;
    static constexpr double arrowWidth = 26;
    static constexpr double border = 6;
    static constexpr double cornerRadius = 10;

    PopoverView();

    PopoverArrowDirection arrowDirection() const { return direction_; }
    // `position` is the arrow tip's place along its edge, in this view's coordinates.
    void setArrow(PopoverArrowDirection direction, double position);
    double arrowPosition() const { return arrowPosition_; }
    // The box without the arrow, in this view's coordinates.
    Rect boxRect() const;
    View& contentView() { return *content_; }

    void layoutSubviews() override;
    void draw(GraphicsContext& ctx, const Rect& rect) override;

private:
    void arrowPath(GraphicsContext& ctx) const;

    View::Ptr content_;
    PopoverArrowDirection direction_ = PopoverArrowUp;
    double arrowPosition_ = 0;
};

} // namespace platform::ui
