#pragma once

#include "payment/NRVUIElements/NRVCarouselWithButtonsViewController.h"
#include "payment/reader-setup/audio-walkthrough/KLVWalkthroughViewControllerNavbar.h"
#include "payment/screens/KLVViewController.h"
#include "platform/ui/Label.h"

#include <memory>

namespace payment {

// The package's walkthrough carousel: pictures above, texts below, buttons at the bottom, a
// title header, under a bar that lets the light grey background through. Its sizes follow the
// screen: large on tablets and on phones at least 568 points tall, small otherwise.
class KLVWalkthroughViewController : public NRVCarouselWithButtonsViewController {
public:
    // Sizes of the large and the small screen.
    struct Metrics {
        double buttonContainerHeight;
        double bottomHeight;
        double containerSideMargin;
        double headerHeight;
        double titleInset;
        int titleLines;
    };
    static constexpr Metrics kLargeMetrics{85, 100, 20, 75, 20, 3};
    static constexpr Metrics kSmallMetrics{70, 80, 5, 40, 10, 2};
    static constexpr double kHeaderWidth = 140;
    static constexpr double kTitleFontSize = 18;
    static constexpr double kTextFontSize = 14;

    KLVWalkthroughViewController();

    static bool isLargeScreen();
    static const Metrics& metrics() { return isLargeScreen() ? kLargeMetrics : kSmallMetrics; }

    // A form-sheet navigation controller with the transparent bar whose only screen is `root`.
    static std::shared_ptr<KLVNavigationControllerWithDefaultRotation>
    navigationControllerWithWalkthrough(const std::shared_ptr<KLVWalkthroughViewController>& root);
    template <class Walkthrough>
    static std::shared_ptr<KLVNavigationControllerWithDefaultRotation>
    navigationControllerWithWalkthrough() {
        return navigationControllerWithWalkthrough(std::make_shared<Walkthrough>());
    }

    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }
    void setTitleLabel(std::shared_ptr<platform::ui::Label> label) {
        titleLabel_ = std::move(label);
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    virtual void setupTitleLabel();
    void reloadViews() override;

    platform::ui::View::Ptr columnPagingView(NRVColumnPagingScrollView& view,
                                             size_t column) override;
    std::optional<platform::ui::EdgeInsets>
    mutlipleScrollViewControllerPageInsetsForRowAtIndex(NRVMultipleScrollViewController& c,
                                                        size_t row) override;
    std::optional<double>
    mutlipleScrollViewControllerHorizontalMarginForRowAtIndex(NRVMultipleScrollViewController& c,
                                                              size_t row) override;

private:
    std::shared_ptr<platform::ui::Label> titleLabel_;
};

} // namespace payment
