#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace platform {
class WebView;
}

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

    // The page shown here. The host puts the page's native view at this view's frame while
    // this view is on screen, above the till page and below the drawn layer; a page of an
    // engine the host cannot show (the test double) stays off screen.
    const std::shared_ptr<platform::WebView>& page() const { return page_; }
    void setPage(std::shared_ptr<platform::WebView> page) { page_ = std::move(page); }

private:
    std::shared_ptr<platform::WebView> page_;
};

} // namespace platform::ui
