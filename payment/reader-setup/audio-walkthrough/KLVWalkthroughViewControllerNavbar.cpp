#include "payment/reader-setup/audio-walkthrough/KLVWalkthroughViewControllerNavbar.h"

#include "payment/NRVUIElements/KLVColorStyle.h"

namespace payment {

using platform::ui::Color;

namespace {

constexpr KLVColorStyle kDarkGreyText = 18;

Color darkGrey() {
    return colorForStyle(kDarkGreyText).value_or(Color::black());
}

} // namespace

KLVWalkthroughViewControllerNavbar::KLVWalkthroughViewControllerNavbar() {
    setBarTintColor(Color::clear());
    setBackgroundColor(Color::clear());
    titleLabel().setTextColor(darkGrey());
}

// The bar makes its buttons afresh for every item: they take the colour here.
void KLVWalkthroughViewControllerNavbar::layoutSubviews() {
    NavigationBar::layoutSubviews();
    for (auto* button : {backButton(), leftButton(), rightButton()}) {
        if (button) {
            button->setTitleColor(darkGrey());
        }
    }
}

void KLVWalkthroughViewControllerNavbar::draw(platform::ui::GraphicsContext&,
                                              const platform::ui::Rect&) {}

} // namespace payment
