/*
 * Adds a band of evenly spaced buttons to the carousel. Buttons may be set before or after the
 * view loads: they are kept in buttons_, and viewDidLoad passes them through setButtons again once
 * the container exists.
 */
#include "payment/NRVUIElements/NRVCarouselWithButtonsViewController.h"

namespace payment {

using platform::ui::Rect;
using platform::ui::View;

void NRVCarouselWithButtonsViewController::setButtons(std::vector<View::Ptr> buttons) {
    // The old buttons leave the container first, or they would stay visible beside the new ones.
    for (auto& button : buttons_) {
        button->removeFromSuperview();
    }
    buttons_ = std::move(buttons);
    // Until the container exists the list is only remembered.
    if (!isViewLoaded() || !buttonContainerView_) {
        return;
    }
    for (auto& button : buttons_) {
        buttonContainerView_->addSubview(button);
    }
    // Gives the new buttons their frames at once instead of at the next layout pass.
    viewDidLayoutSubviews();
}

void NRVCarouselWithButtonsViewController::viewDidLoad() {
    NRVCarouselViewController::viewDidLoad();
    buttonContainerView_ = platform::ui::make<View>(Rect{});
    buttonContainerView_->setBackgroundColor(platform::ui::Color::systemBlue());
    view().addSubview(buttonContainerView_);
    // The argument is a copy, so buttons_ can be replaced while it is passed in.
    setButtons(buttons_);
}

// The band sits on the view's bottom edge, below any bottom layout inset.
void NRVCarouselWithButtonsViewController::viewDidLayoutSubviews() {
    NRVCarouselViewController::viewDidLayoutSubviews();
    if (!buttonContainerView_) {
        return;
    }
    Rect b = view().bounds();
    double h = heightForButtonContainer_;
    Rect container = Rect{0, b.height() - h, b.width(), h}.inset(containerMargin_);
    buttonContainerView_->setFrame(container);
    if (buttons_.empty()) {
        return;
    }
    // A container 310 wide with two buttons gives slots of 155; margins of 5 then leave each
    // button 145 wide.
    double slot = container.width() / static_cast<double>(buttons_.size());
    for (size_t i = 0; i < buttons_.size(); ++i) {
        Rect frame{static_cast<double>(i) * slot, 0, slot, container.height()};
        buttons_[i]->setFrame(frame.inset(buttonMargin_));
    }
}

double NRVCarouselWithButtonsViewController::mutlipleScrollViewControllerHeightForRowAtIndex(
    NRVMultipleScrollViewController& c, size_t row) {
    double h = NRVCarouselViewController::mutlipleScrollViewControllerHeightForRowAtIndex(c, row);
    return row == 0 ? h - heightForButtonContainer_ : h;
}

} // namespace payment
