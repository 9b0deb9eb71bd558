#pragma once

#include "platform/ui/NavigationBar.h"

namespace payment {

// A navigation bar that lets the screen's background show through: no fill, no hairline, the
// title and the bar buttons in the package's dark grey.
class KLVWalkthroughViewControllerNavbar : public platform::ui::NavigationBar {
public:
    KLVWalkthroughViewControllerNavbar();

    void draw(platform::ui::GraphicsContext& ctx, const platform::ui::Rect& rect) override;
};

} // namespace payment
