/*
 * Declares a carousel that also owns a container for buttons supplied by the caller. The container
 * is created in viewDidLoad, and each layout pass divides its width equally among the buttons. The
 * band's height is used twice, to place the container and to shorten the picture row.
 */
#pragma once

#include "payment/NRVUIElements/NRVCarouselViewController.h"

#include <memory>
#include <vector>

namespace payment {

// A carousel with a row of the caller's buttons in a band along the bottom of the view; the
// picture row gives up the band's height.
class NRVCarouselWithButtonsViewController : public NRVCarouselViewController {
public:
    NRVCarouselWithButtonsViewController() = default;

    const platform::ui::View::Ptr& buttonContainerView() const { return buttonContainerView_; }
    const std::vector<platform::ui::View::Ptr>& buttons() const { return buttons_; }
    void setButtons(std::vector<platform::ui::View::Ptr> buttons);
    const platform::ui::EdgeInsets& buttonContainerMargin() const { return containerMargin_; }
    // Only stored; the next layout pass applies it, as it does the button margin.
    void setButtonContainerMargin(const platform::ui::EdgeInsets& m) { containerMargin_ = m; }
    const platform::ui::EdgeInsets& buttonMargin() const { return buttonMargin_; }
    void setButtonMargin(const platform::ui::EdgeInsets& m) { buttonMargin_ = m; }
    double heightForButtonContainer() const { return heightForButtonContainer_; }
    void setHeightForButtonContainer(double h) { heightForButtonContainer_ = h; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    double mutlipleScrollViewControllerHeightForRowAtIndex(NRVMultipleScrollViewController& c,
                                                           size_t row) override;

private:
    // Null until viewDidLoad has created it.
    platform::ui::View::Ptr buttonContainerView_;
    std::vector<platform::ui::View::Ptr> buttons_;
    // Taken off inside the band: a band 50 high leaves a container 40 high.
    platform::ui::EdgeInsets containerMargin_{5, 5, 5, 5};
    // Taken off inside each button's slot, so neighbouring buttons stand 10 points apart by
    // default.
    platform::ui::EdgeInsets buttonMargin_{5, 5, 5, 5};
    double heightForButtonContainer_ = 50;
};

} // namespace payment
