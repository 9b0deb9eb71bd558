#pragma once

#include "platform/ui/Label.h"

#include <memory>

namespace payment {

// The text page of a carousel: a wrapping text under a hairline, with the bottom 25 points
// left free for the page control that lies over them.
class NRVCarouselBottomView : public platform::ui::View {
public:
    NRVCarouselBottomView();

    const std::shared_ptr<platform::ui::Label>& label() const { return label_; }
    const std::shared_ptr<platform::ui::View>& topSeparator() const { return topSeparator_; }
    const platform::ui::EdgeInsets& labelMarginInsets() const { return labelMarginInsets_; }
    void setLabelMarginInsets(const platform::ui::EdgeInsets& m);
    double topSeparatorHeight() const { return topSeparatorHeight_; }
    void setTopSeparatorHeight(double h);
    // The text starts at the top of its area instead of being centred in it.
    bool labelAlignmentTop() const { return labelAlignmentTop_; }
    void setLabelAlignmentTop(bool top);

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::ui::Label> label_;
    std::shared_ptr<platform::ui::View> topSeparator_;
    platform::ui::EdgeInsets labelMarginInsets_{5, 5, 25, 5};
    double topSeparatorHeight_;
    bool labelAlignmentTop_ = false;
};

} // namespace payment
