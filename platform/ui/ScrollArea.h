#pragma once

#include "platform/ui/View.h"

namespace platform::ui {

// A clipping view whose content, taller than itself, moves up and down: by the host's scroll
// wheel (Window::sendScroll) or by a program.
class ScrollArea : public View {
public:
    ScrollArea();

    double contentHeight() const { return contentHeight_; }
    void setContentHeight(double h);
    double contentOffsetY() const { return bounds().y(); }
    void setContentOffsetY(double y);
    // Moves so that `r` (in this view's content coordinates) is in sight.
    void scrollRectToVisible(const Rect& r);

    bool scrollBy(Point delta) override;

private:
    double contentHeight_ = 0;
};

} // namespace platform::ui
