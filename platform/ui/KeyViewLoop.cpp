/*
 * Works out which views Tab or Return can reach and moves between them. The constructor walks the
 * view tree once and sorts what it found, so the loop is a snapshot: it holds plain pointers,
 * which must not outlive the views, and later changes on screen do not enter it.
 */
#include "platform/ui/KeyViewLoop.h"

#include "platform/ui/Button.h"
#include "platform/ui/ScrollArea.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

KeyViewLoop::KeyViewLoop(View& screen, Stops stops) : stops_(stops) {
    collect(screen);
    auto place = [](const View* f) {
        Point p = f->convert(Point{0, 0}, nullptr);
        // Rounding y puts fields whose tops differ by a fraction on one row: 99.8 and 100.2 both
        // count as 100, and x decides.
        return std::pair{std::round(p.y), p.x};
    };
    std::stable_sort(views_.begin(), views_.end(),
                     [&](const View* a, const View* b) { return place(a) < place(b); });
}

void KeyViewLoop::collect(View& v) {
    // Returning here drops the whole subtree, so a usable field in a hidden container is left out
    // too.
    if (v.isHidden() || v.alpha() <= 0 || !v.isUserInteractionEnabled()) {
        return;
    }
    if (auto* field = dynamic_cast<TextField*>(&v)) {
        // A field's own clear button is part of the field, not a stop of its own.
        if (field->isEnabled()) {
            views_.push_back(field);
        }
        return;
    }
    if (auto* button = dynamic_cast<Button*>(&v); button && stops_ == Stops::FieldsAndButtons) {
        if (button->canBecomeFirstResponder()) {
            views_.push_back(button);
        }
        return;
    }
    for (const auto& sub : v.subviews()) {
        collect(*sub);
    }
}

View* KeyViewLoop::next(const View* from, bool backwards, bool wrap) const {
    if (views_.empty()) {
        return nullptr;
    }
    auto at = std::find(views_.begin(), views_.end(), from);
    if (at == views_.end()) {
        return backwards ? views_.back() : views_.front();
    }
    auto index = static_cast<long>(at - views_.begin());
    auto count = static_cast<long>(views_.size());
    long step = backwards ? index - 1 : index + 1;
    if (step < 0 || step >= count) {
        // A lone view has no other to move to, so even wrapping gives null.
        if (!wrap || count == 1) {
            return nullptr;
        }
        // Adding count first keeps the remainder from going negative: of three views, -1 becomes 2
        // and 3 becomes 0.
        step = (step + count) % count;
    }
    return views_[static_cast<size_t>(step)];
}

void KeyViewLoop::reveal(View& view) {
    for (View* v = view.superview(); v; v = v->superview()) {
        // Converted anew for each ancestor, after the inner ones have scrolled.
        Rect r = view.convert(view.bounds(), v);
        if (auto* area = dynamic_cast<ScrollArea*>(v)) {
            area->scrollRectToVisible(r);
        } else if (auto* scroll = dynamic_cast<ScrollView*>(v)) {
            scroll->scrollRectToVisible(r, false);
        }
    }
}

} // namespace platform::ui
