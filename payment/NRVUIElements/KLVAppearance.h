#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"

#include <memory>
#include <optional>

namespace payment {

// The package's process-wide look, set once when the package is set up.
class KLVAppearance {
public:
    static void setupAppearances();
    // The colour the overlay's spinner is forced to; none once set up, so the spinner keeps the
    // colour of its own style.
    static std::optional<platform::ui::Color> networkActivitySpinnerColor();
    static bool isSetUp();
};

// The back item of package screens: "Back" from the app's own strings, bordered, no action.
std::shared_ptr<platform::ui::BarButtonItem> nrvGenericBackItem();

} // namespace payment
