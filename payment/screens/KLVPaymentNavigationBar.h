#pragma once

#include "payment/screens/KLVNotificationFlapView.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"

#include <memory>

namespace payment {

// The payment container's bar: below it a rounded summary strip (a caption and the amount)
// and, hanging from the strip, the notification flap. Strip and flap are made on first use.
class KLVPaymentNavigationBar : public platform::ui::NavigationBar {
public:
    static constexpr double heightIncludingFlap = 66;
    static constexpr double heightWithoutFlap = 44;

    platform::ui::View& transactionSummaryView();
    platform::ui::Label& transactionSummaryLabelLeft();
    platform::ui::Label& transactionSummaryLabelRight();
    platform::ui::View& clippingView();
    KLVNotificationFlapView& notificationFlapView();

    void setTransactionSummaryHidden(bool hidden, bool animated);
    void setNotificationFlapHidden(bool hidden, bool animated);
    // Fixed heights, whatever the bar's real height or the flap's state: 0 while hidden.
    double currentVisibleHeightIncludingFlapView(bool includingFlap);

    void layoutSubviews() override;

private:
    void makeSummary();

    std::shared_ptr<platform::ui::View> clippingView_;
    std::shared_ptr<platform::ui::View> summary_;
    std::shared_ptr<platform::ui::Label> left_;
    std::shared_ptr<platform::ui::Label> right_;
    std::shared_ptr<KLVNotificationFlapView> flap_;
};

} // namespace payment
