/*
 * Paints a linear gradient over the whole bounds with cairo and keeps square subviews in the
 * corners that a mask selects. The gradient setters store their value and ask for a redraw, while
 * the radius and the corner views matter only to the placement of subviews and ask for a layout
 * pass. The drawing code does not use the radius; the corners are left to the corner views.
 */
#include "payment/NRVUIElements/NRVRoundedGradientView.h"

#include "platform/ui/GraphicsContext.h"

namespace payment {

using namespace platform::ui;

NRVRoundedGradientView::NRVRoundedGradientView() = default;

NRVRoundedGradientView::NRVRoundedGradientView(const Rect& frame) : View(frame) {}

void NRVRoundedGradientView::setGradientColors(std::vector<Color> colors) {
    colors_ = std::move(colors);
    setNeedsDisplay();
}

void NRVRoundedGradientView::setGradientLocations(std::vector<double> locations) {
    locations_ = std::move(locations);
    setNeedsDisplay();
}

void NRVRoundedGradientView::setStartPoint(Point p) {
    start_ = p;
    setNeedsDisplay();
}

void NRVRoundedGradientView::setEndPoint(Point p) {
    end_ = p;
    setNeedsDisplay();
}

void NRVRoundedGradientView::setRoundedCornerRadius(double r) {
    roundedCornerRadius_ = r;
    setNeedsLayout();
}

// Builds one corner view for each position in the mask and replaces the whole earlier set, even
// when the mask is unchanged.
void NRVRoundedGradientView::setCornerPositionsMask(int mask) {
    cornerPositionsMask_ = mask;
    std::vector<std::shared_ptr<NRVCornerView>> views;
    for (int position : {NRVCornerPositionTopLeft, NRVCornerPositionTopRight,
                         NRVCornerPositionBottomRight, NRVCornerPositionBottomLeft}) {
        if (NRVCornerPositionMaskContainsPosition(mask, position)) {
            views.push_back(NRVCornerView::cornerViewWithPosition(position));
        }
    }
    setCornerViews(std::move(views));
}

void NRVRoundedGradientView::setCornerViews(std::vector<std::shared_ptr<NRVCornerView>> views) {
    for (auto& v : cornerViews_) {
        v->removeFromSuperview();
    }
    cornerViews_ = std::move(views);
    for (auto& v : cornerViews_) {
        addSubview(v);
    }
    setNeedsLayout();
}

void NRVRoundedGradientView::layoutSubviews() {
    View::layoutSubviews();
    double r = roundedCornerRadius_;
    double w = bounds().width();
    double h = bounds().height();
    for (auto& v : cornerViews_) {
        Point origin{0, 0};
        switch (v->cornerPosition()) {
        case NRVCornerPositionTopRight:
            origin = {w - r, 0};
            break;
        case NRVCornerPositionBottomRight:
            origin = {w - r, h - r};
            break;
        case NRVCornerPositionBottomLeft:
            origin = {0, h - r};
            break;
        default:
            break;
        }
        // Each corner view is an r by r square flush with its corner: at 100 by 40 with r = 5, the
        // bottom right one starts at (95, 35).
        v->setFrame({origin, {r, r}});
    }
}

void NRVRoundedGradientView::draw(GraphicsContext& ctx, const Rect&) {
    if (colors_.empty()) {
        return;
    }
    double w = bounds().width();
    double h = bounds().height();
    cairo_t* cr = ctx.cairo();
    // Unit points are scaled by the size: in a 200 by 50 view the default points give a line from
    // (100, 0) to (100, 50).
    cairo_pattern_t* pattern =
        cairo_pattern_create_linear(start_.x * w, start_.y * h, end_.x * w, end_.y * h);
    // Locations count only when there is one per colour. Otherwise three colours land at 0, 0.5
    // and 1, and a single colour at 0, which avoids dividing zero by zero.
    bool located = locations_.size() == colors_.size();
    for (size_t i = 0; i < colors_.size(); ++i) {
        double at = located ? locations_[i]
                    : colors_.size() == 1
                        ? 0
                        : static_cast<double>(i) / static_cast<double>(colors_.size() - 1);
        const Color& c = colors_[i];
        cairo_pattern_add_color_stop_rgba(pattern, at, c.r, c.g, c.b, c.a);
    }
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_restore(cr);
    // Gives up the reference from the creation; the context held its own until the restore.
    cairo_pattern_destroy(pattern);
}

} // namespace payment
