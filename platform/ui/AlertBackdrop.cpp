/*
 * Centres the alert's panel in the window, leaving out the keyboard's height once the panel has
 * text fields.
 */
#include "platform/ui/AlertBackdrop.h"

#include "platform/ui/Window.h"

#include <algorithm>

namespace platform::ui {

AlertBackdrop::AlertBackdrop() : panel_(make<AlertPanel>()) {
    setBackgroundColor(Color::black().withAlpha(0.4));
    addSubview(panel_);
}

void AlertBackdrop::layoutSubviews() {
    Rect b = bounds();
    double space = b.height();
    if (!panel_->textFields().empty()) {
        Window* w = window();
        space -= w ? w->profile().keyboardHeight : 0;
    }
    constexpr double screenMargin = 20;
    double h = panel_->preferredHeight(space - 2 * screenMargin);
    // h is at most space - 40, so top is at least 20; 480 free and h 200 give 140.
    double top = std::max(0.0, (space - h) / 2);
    panel_->setFrame({b.midX() - AlertPanel::width / 2, top, AlertPanel::width, h});
}

} // namespace platform::ui
