/*
 * Stacks a wrapping, centred label under a thin white line; the setters only store a value and ask
 * for layout, and layoutSubviews derives both frames from the bounds, the margins and the
 * alignment flag.
 */
#include "payment/NRVUIElements/NRVCarouselBottomView.h"

#include "platform/ui/MainScreen.h"

#include <algorithm>

namespace payment {

using platform::ui::Rect;

// The separator starts out one device pixel high: a scale of 2 gives 0.5 points, and a scale below
// 1 counts as 1.
NRVCarouselBottomView::NRVCarouselBottomView()
    : label_(platform::ui::make<platform::ui::Label>()),
      topSeparator_(platform::ui::make<platform::ui::View>()),
      topSeparatorHeight_(1 / std::max(1.0, platform::ui::mainScreen().scale)) {
    label_->setNumberOfLines(0);
    label_->setTextAlignment(platform::ui::TextAlignment::Center);
    topSeparator_->setBackgroundColor(platform::ui::Color::whiteColor());
    addSubview(label_);
    addSubview(topSeparator_);
}

void NRVCarouselBottomView::setLabelMarginInsets(const platform::ui::EdgeInsets& m) {
    labelMarginInsets_ = m;
    setNeedsLayout();
}

void NRVCarouselBottomView::setTopSeparatorHeight(double h) {
    topSeparatorHeight_ = h;
    setNeedsLayout();
}

void NRVCarouselBottomView::setLabelAlignmentTop(bool top) {
    labelAlignmentTop_ = top;
    setNeedsLayout();
}

void NRVCarouselBottomView::layoutSubviews() {
    Rect area = bounds().inset(labelMarginInsets_);
    Rect labelFrame = area;
    if (labelAlignmentTop_) {
        double fitted = label_->sizeThatFits(area.size).height;
        // Text taller than the area is capped at it, so the label cannot grow into the bottom
        // margin.
        labelFrame.size.height = std::min(fitted, area.height());
    }
    label_->setFrame(labelFrame);
    // The line ends where the label begins: with a top margin of 5 and a height of 0.5 it spans
    // 4.5 to 5.
    topSeparator_->setFrame({bounds().x() + labelMarginInsets_.left,
                             labelFrame.minY() - topSeparatorHeight_, labelFrame.width(),
                             topSeparatorHeight_});
}

} // namespace payment
