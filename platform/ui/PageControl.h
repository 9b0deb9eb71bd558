#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"

namespace platform::ui {

// A row of dots, one a page, the current one brighter. A tap on the left half goes one page
// back, on the right half one page on, and sends ValueChanged.
class PageControl : public Control {
public:
    static constexpr double dotDiameter = 7;
    static constexpr double dotSpacing = 9;

    PageControl();
    explicit PageControl(const Rect& frame);

    int numberOfPages() const { return numberOfPages_; }
    void setNumberOfPages(int n);
    int currentPage() const { return currentPage_; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool h);
    // With deferral on, a tap changes currentPage but the dots move only on
    // updateCurrentPageDisplay.
    bool defersCurrentPageDisplay() const { return defers_; }
    void setDefersCurrentPageDisplay(bool d) { defers_ = d; }
    void updateCurrentPageDisplay();
    const Color& pageIndicatorTintColor() const { return dotColor_; }
    void setPageIndicatorTintColor(const Color& c);
    const Color& currentPageIndicatorTintColor() const { return currentDotColor_; }
    void setCurrentPageIndicatorTintColor(const Color& c);

    // Whether dots are shown: not with a single page (or none) when hidesForSinglePage.
    bool showsDots() const;
    Size sizeForNumberOfPages(int n) const;
    Size sizeThatFits(Size available) const override;

    void draw(GraphicsContext& ctx, const Rect& rect) override;
    bool pointInside(Point p) const override;
    void touchesEnded(const Touch& t) override;

private:
    int numberOfPages_ = 0;
    int currentPage_ = 0;
    int displayedPage_ = 0;
    bool hidesForSinglePage_ = false;
    bool defers_ = false;
    Color dotColor_;
    Color currentDotColor_;
};

} // namespace platform::ui
