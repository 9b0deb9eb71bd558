/*
 * Finds the colour behind a view's content by gathering the view and its superviews, then
 * compositing their fills from the outermost inward, each result serving as the ground for the
 * next.
 */
#include "platform/ui/ViewBackdrop.h"

#include "platform/ui/ColorContrast.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/View.h"

#include <vector>

namespace platform::ui {

namespace {

// A navigation bar fills itself with its bar tint over its background colour.
Color paintedOver(const View& view, const Color& under) {
    Color painted = composite(view.backgroundColor(), under);
    if (auto* bar = dynamic_cast<const NavigationBar*>(&view)) {
        painted = composite(bar->barTintColor(), painted);
    }
    return painted;
}

} // namespace

Color viewBackdrop(const View& view) {
    std::vector<const View*> chain;
    for (const View* v = &view; v; v = v->superview()) {
        chain.push_back(v);
    }
    // Starting from white gives a result even when all the backgrounds are clear.
    Color under = Color::whiteColor();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        under = paintedOver(**it, under);
    }
    return under;
}

} // namespace platform::ui
