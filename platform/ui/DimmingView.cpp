/*
 * Shades with translucent black and calls a copy of the touch handler, so a handler may replace
 * itself while running.
 */
#include "platform/ui/DimmingView.h"

namespace platform::ui {

DimmingView::DimmingView(double level) {
    setBackgroundColor(Color::black().withAlpha(level));
}

void DimmingView::touchesBegan(const Touch&) {
    if (auto handler = onTouch_) {
        handler();
    }
}

} // namespace platform::ui
