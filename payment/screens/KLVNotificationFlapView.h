/*
 * Declares a view that pairs a label with a mask and keeps its own copy of the radius and the
 * rounded view beside the mask's. Changes to those two belong in the flap's setters: going through
 * maskView() directly would leave the flap's copies, and the label's inset, behind.
 */
#pragma once

#include "payment/screens/KLVNotificationFlapMaskView.h"

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace payment {

// The coloured tab with one line of text that hangs from the summary strip.
class KLVNotificationFlapView : public platform::ui::View {
public:
    KLVNotificationFlapView();

    platform::ui::Label& label() { return *label_; }
    KLVNotificationFlapMaskView& maskView() { return *maskView_; }
    std::string text() const { return label_->text(); }
    void setText(std::string text) { label_->setText(std::move(text)); }
    std::shared_ptr<platform::ui::View> roundedView() const { return roundedView_.lock(); }
    void setRoundedView(std::weak_ptr<platform::ui::View> view);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::ui::Label> label_;
    std::shared_ptr<KLVNotificationFlapMaskView> maskView_;
    std::weak_ptr<platform::ui::View> roundedView_;
    double cornerRadius_ = 0;
};

} // namespace payment
