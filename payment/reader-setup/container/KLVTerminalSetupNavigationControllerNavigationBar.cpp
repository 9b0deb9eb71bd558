/*
 * Colours the set-up container's bar in its constructor: clear tint and background over a light
 * backdrop, with one colour shared by items and title.
 */
#include "payment/reader-setup/container/KLVTerminalSetupNavigationControllerNavigationBar.h"

#include "payment/NRVUIElements/KLVColorStyle.h"

namespace payment {

namespace {

// The set-up screens' light grey, which the see-through bar shows.
constexpr KLVColorStyle kWalkthroughBackground = 2;

} // namespace

KLVTerminalSetupNavigationControllerNavigationBar::
    KLVTerminalSetupNavigationControllerNavigationBar() {
    // A style without a colour falls back to black here.
    const auto items = colorForStyle(18).value_or(platform::ui::Color::black());
    setBarTintColor(platform::ui::Color::clear());
    setBackgroundColor(platform::ui::Color::clear());
    setBackdropColor(
        colorForStyle(kWalkthroughBackground).value_or(platform::ui::Color::white(0.97)));
    setTintColor(items);
    setTitleTextColor(items);
}

} // namespace payment
