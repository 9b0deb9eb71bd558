#include "payment/reader-setup/container/KLVTerminalSetupNavigationControllerNavigationBar.h"

#include "payment/NRVUIElements/KLVColorStyle.h"

namespace payment {

KLVTerminalSetupNavigationControllerNavigationBar::
    KLVTerminalSetupNavigationControllerNavigationBar() {
    const auto items = colorForStyle(18).value_or(platform::ui::Color::black());
    setBarTintColor(platform::ui::Color::clear());
    setBackgroundColor(platform::ui::Color::clear());
    titleLabel().setTextColor(items);
}

} // namespace payment
