#pragma once

#include "platform/ui/AlertPanel.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform::ui {

// A full-window dimming view holding an alert's panel in its middle (above the keyboard when the
// panel has text fields). It takes every touch, so nothing behind an alert reacts.
class AlertBackdrop : public View {
public:
    AlertBackdrop();

    AlertPanel& panel() { return *panel_; }
    const AlertPanel& panel() const { return *panel_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<AlertPanel> panel_;
};

} // namespace platform::ui
