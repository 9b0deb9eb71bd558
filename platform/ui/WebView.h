#pragma once

#include "platform/ui/View.h"

namespace platform::ui {

// Marks where a native web view sits. The host keeps the real web view at this view's frame
// under the drawn tree, so this view paints a hole there and takes no touches; offscreen it is
// drawn as a plain grey area.
class WebView : public View {
public:
    using View::View;

    // Native subviews over the page take touches; the page area itself does not.
    View* hitTest(Point p) override {
        View* hit = View::hitTest(p);
        return hit == this ? nullptr : hit;
    }
    void draw(GraphicsContext& ctx, const Rect& rect) override;
};

} // namespace platform::ui
