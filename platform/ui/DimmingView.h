#pragma once

#include "platform/ui/View.h"

#include <functional>

namespace platform::ui {

// The shade behind a sheet or a popover: it darkens the screen underneath by `level` (0 for a
// clear one) and takes every touch that lands on it, so nothing below can be operated; a touch
// that begins on it calls the handler, if any.
class DimmingView : public View {
public:
    explicit DimmingView(double level = 0.4);

    void setOnTouch(std::function<void()> handler) { onTouch_ = std::move(handler); }
    void touchesBegan(const Touch& t) override;

private:
    std::function<void()> onTouch_;
};

} // namespace platform::ui
