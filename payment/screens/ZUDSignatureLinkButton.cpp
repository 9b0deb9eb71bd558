/*
 * Draws the ordinary button first and then a line under its title, centred in the label and no
 * wider than it.
 */
#include "payment/screens/ZUDSignatureLinkButton.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace payment {

namespace ui = platform::ui;

void ZUDSignatureLinkButton::draw(ui::GraphicsContext& ctx, const ui::Rect& rect) {
    Button::draw(ctx, rect);
    if (currentTitle().empty()) {
        return;
    }
    ui::Label& label = titleLabel();
    ui::Size text = label.sizeThatFits(label.bounds().size);
    ui::Rect frame = label.frame();
    double width = std::min(text.width, frame.width());
    double left = frame.x() + (frame.width() - width) / 2;
    // Assumes vertically centred text: y 10, height 20 and text height 14 give 10 + 17 + 0.5 =
    // 27.5.
    double baseline = frame.y() + (frame.height() + text.height) / 2 + 0.5;
    ctx.line({left, baseline}, {left + width, baseline}, titleColor(state()), 1);
}

} // namespace payment
