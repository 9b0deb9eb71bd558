#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace payment {

// The flap's shape as a layer mask: a tab with rounded bottom corners, with the rounded view's
// shape cut out of its top.
class KLVNotificationFlapMaskView : public platform::ui::View {
public:
    KLVNotificationFlapMaskView();

    std::shared_ptr<platform::ui::View> roundedView() const { return roundedView_.lock(); }
    // `coordinates` is the view the mask covers (the mask itself is outside the view tree).
    void setRoundedView(std::weak_ptr<platform::ui::View> view,
                        const platform::ui::View* coordinates);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    void draw(platform::ui::GraphicsContext& ctx, const platform::ui::Rect& rect) override;

private:
    std::weak_ptr<platform::ui::View> roundedView_;
    const platform::ui::View* coordinates_ = nullptr;
    double cornerRadius_ = 0;
};

} // namespace payment
