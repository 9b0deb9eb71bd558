/*
 * Draws a centred row of dots and turns taps into page steps. The chosen page and the page drawn
 * as current are kept apart, so that a deferred tap can change the first and leave the dots alone
 * until updateCurrentPageDisplay copies it over. Setting the page from code moves both and sends
 * no ValueChanged.
 */
#include "platform/ui/PageControl.h"

#include "platform/ui/GraphicsContext.h"

#include <algorithm>

namespace platform::ui {

namespace {

constexpr double controlHeight = 37;

} // namespace

PageControl::PageControl()
    : dotColor_(Color::white(1, 0.35)), currentDotColor_(Color::whiteColor()) {}

PageControl::PageControl(const Rect& frame) : PageControl() {
    setFrame(frame);
}

void PageControl::setNumberOfPages(int n) {
    numberOfPages_ = std::max(0, n);
    // Setting the same page again clamps it to the new count: page index 4 becomes 2 when the
    // count drops from 5 to 3.
    setCurrentPage(currentPage_);
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page) {
    // The inner max keeps the upper bound at 0 when there are no pages, because std::clamp needs a
    // low bound that is not above the high one.
    currentPage_ = std::clamp(page, 0, std::max(0, numberOfPages_ - 1));
    displayedPage_ = currentPage_;
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool h) {
    hidesForSinglePage_ = h;
    setNeedsDisplay();
}

void PageControl::updateCurrentPageDisplay() {
    displayedPage_ = currentPage_;
    setNeedsDisplay();
}

void PageControl::setPageIndicatorTintColor(const Color& c) {
    dotColor_ = c;
    setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(const Color& c) {
    currentDotColor_ = c;
    setNeedsDisplay();
}

bool PageControl::showsDots() const {
    return numberOfPages_ > 1 || (numberOfPages_ == 1 && !hidesForSinglePage_);
}

Size PageControl::sizeForNumberOfPages(int n) const {
    if (n <= 0) {
        return {0, controlHeight};
    }
    // A row of n dots has n - 1 gaps: 3 pages take 3 * 7 + 2 * 9 = 39 points.
    return {n * dotDiameter + (n - 1) * dotSpacing, controlHeight};
}

Size PageControl::sizeThatFits(Size) const {
    return sizeForNumberOfPages(numberOfPages_);
}

void PageControl::draw(GraphicsContext& ctx, const Rect&) {
    if (!showsDots()) {
        return;
    }
    Size row = sizeForNumberOfPages(numberOfPages_);
    double x = bounds().midX() - row.width / 2;
    double y = bounds().midY() - dotDiameter / 2;
    for (int i = 0; i < numberOfPages_; ++i) {
        Rect dot{x + i * (dotDiameter + dotSpacing), y, dotDiameter, dotDiameter};
        ctx.fillRect(dot, i == displayedPage_ ? currentDotColor_ : dotColor_, dotDiameter / 2);
    }
}

bool PageControl::pointInside(Point p) const {
    return showsDots() && View::pointInside(p);
}

// A tap pages one step towards the side of the dots it landed on.
void PageControl::touchesEnded(const Touch& t) {
    Control::touchesEnded(t);
    Point p = t.locationIn(this);
    if (!isEnabled() || !View::pointInside(p)) {
        return;
    }
    int page = currentPage_ + (p.x < bounds().midX() ? -1 : 1);
    // A tap past either end stops here, so ValueChanged is not sent for a page that stayed the
    // same.
    if (page < 0 || page >= numberOfPages_) {
        return;
    }
    currentPage_ = page;
    if (!defers_) {
        displayedPage_ = page;
    }
    setNeedsDisplay();
    sendActions(ControlEvent::ValueChanged);
}

} // namespace platform::ui
