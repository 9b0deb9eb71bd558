/*
 * Clears the view's pixels to full transparency on screen, inside a save and restore so later
 * drawing keeps its operator; offscreen it fills grey.
 */
#include "platform/ui/WebView.h"

#include "platform/ui/GraphicsContext.h"

namespace platform::ui {

void WebView::draw(GraphicsContext& ctx, const Rect& rect) {
    if (ctx.isOffscreen()) {
        ctx.fillRect(rect, Color::white(0.85));
        return;
    }
    cairo_t* cr = ctx.cairo();
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace platform::ui
