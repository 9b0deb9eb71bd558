#pragma once

#include "platform/ui/NavigationBar.h"

namespace payment {

// The set-up container's bar: see-through, with dark grey items and title.
class KLVTerminalSetupNavigationControllerNavigationBar : public platform::ui::NavigationBar {
public:
    KLVTerminalSetupNavigationControllerNavigationBar();
};

} // namespace payment
