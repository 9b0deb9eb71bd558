/*
 * Records in one process-wide flag that the package's look was set up, and builds the back item
 * for its screens.
 */
#include "payment/NRVUIElements/KLVAppearance.h"

#include "platform/foundation/Bundle.h"

namespace payment {

namespace {

// Starts false at first use; setupAppearances() only ever sets it, so calling that again changes
// nothing.
bool& setUp() {
    static bool flag = false;
    return flag;
}

} // namespace

void KLVAppearance::setupAppearances() {
    setUp() = true;
}

std::optional<platform::ui::Color> KLVAppearance::networkActivitySpinnerColor() {
    return std::nullopt;
}

bool KLVAppearance::isSetUp() {
    return setUp();
}

std::shared_ptr<platform::ui::BarButtonItem> nrvGenericBackItem() {
    return std::make_shared<platform::ui::BarButtonItem>(
        platform::Bundle::mainBundle().localizedString("Back"),
        platform::ui::BarButtonItemStyle::Bordered, platform::ui::BarButtonItem::Action());
}

} // namespace payment
