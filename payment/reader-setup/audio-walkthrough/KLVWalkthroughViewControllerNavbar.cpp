/*
 * Sets the bar's colours once, at construction, and paints nothing itself.
 */
#include "payment/reader-setup/audio-walkthrough/KLVWalkthroughViewControllerNavbar.h"

#include "payment/NRVUIElements/KLVColorStyle.h"

namespace payment {

using platform::ui::Color;

namespace {

constexpr KLVColorStyle kDarkGreyText = 18;
// The walkthrough screens' background, which the bar lets through.
constexpr KLVColorStyle kLightGreyBackground = 2;

Color darkGrey() {
    return colorForStyle(kDarkGreyText).value_or(Color::black());
}

} // namespace

KLVWalkthroughViewControllerNavbar::KLVWalkthroughViewControllerNavbar() {
    setBarTintColor(Color::clear());
    setBackgroundColor(Color::clear());
    setBackdropColor(colorForStyle(kLightGreyBackground).value_or(Color::white(0.97)));
    setTintColor(darkGrey());
    setTitleTextColor(darkGrey());
}

// Deliberately empty: without this override the base class's own drawing would run and could cover
// the background that should show through. Do not call the base from here.
void KLVWalkthroughViewControllerNavbar::draw(platform::ui::GraphicsContext&,
                                              const platform::ui::Rect&) {}

} // namespace payment
