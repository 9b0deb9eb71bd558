#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

#include <memory>

namespace payment {

// Corner positions are bits, so that several can be combined in a mask.
enum NRVCornerPosition : int {
    NRVCornerPositionTopLeft = 1,
    NRVCornerPositionTopRight = 2,
    NRVCornerPositionBottomRight = 4,
    NRVCornerPositionBottomLeft = 8,
};

bool NRVCornerPositionMaskContainsPosition(int mask, int position);

// Which margins of a corner view give way when its superview resizes (bit values).
enum NRVCornerMargin : int {
    NRVCornerMarginLeft = 1,
    NRVCornerMarginRight = 4,
    NRVCornerMarginTop = 8,
    NRVCornerMarginBottom = 32,
};

// A square painted in `cornerColor` except for a quarter circle, so that laid over the corner
// of a rectangle it makes that corner look rounded against a background of that colour.
class NRVCornerView : public platform::ui::View {
public:
    NRVCornerView();
    explicit NRVCornerView(const platform::ui::Rect& frame);

    static std::shared_ptr<NRVCornerView> cornerViewWithPosition(int position);

    const platform::ui::Color& cornerColor() const { return cornerColor_; }
    void setCornerColor(const platform::ui::Color& c);
    int cornerPosition() const { return cornerPosition_; }
    void setCornerPosition(int position);
    // The flexible margins that go with the position (NRVCornerMargin bits).
    int autoresizingMask() const { return autoresizingMask_; }

    void setBounds(const platform::ui::Rect& bounds) override;
    void draw(platform::ui::GraphicsContext& ctx, const platform::ui::Rect& rect) override;

private:
    void setupView();
    platform::ui::Point circleCentre() const;

    platform::ui::Color cornerColor_ = platform::ui::Color::black();
    int cornerPosition_ = NRVCornerPositionTopLeft;
    int autoresizingMask_ = NRVCornerMarginRight | NRVCornerMarginBottom;
};

} // namespace payment
