#include "platform/ui/KeyViewLoop.h"

#include "platform/ui/ScrollArea.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

KeyViewLoop::KeyViewLoop(View& screen) {
    collect(screen);
    auto place = [](const TextField* f) {
        Point p = f->convert(Point{0, 0}, nullptr);
        return std::pair{std::round(p.y), p.x};
    };
    std::stable_sort(fields_.begin(), fields_.end(),
                     [&](const TextField* a, const TextField* b) { return place(a) < place(b); });
}

void KeyViewLoop::collect(View& v) {
    if (v.isHidden() || v.alpha() <= 0 || !v.isUserInteractionEnabled()) {
        return;
    }
    if (auto* field = dynamic_cast<TextField*>(&v); field && field->isEnabled()) {
        fields_.push_back(field);
    }
    for (const auto& sub : v.subviews()) {
        collect(*sub);
    }
}

TextField* KeyViewLoop::next(const View* from, bool backwards, bool wrap) const {
    if (fields_.empty()) {
        return nullptr;
    }
    auto at = std::find(fields_.begin(), fields_.end(), from);
    if (at == fields_.end()) {
        return backwards ? fields_.back() : fields_.front();
    }
    auto index = static_cast<long>(at - fields_.begin());
    auto count = static_cast<long>(fields_.size());
    long step = backwards ? index - 1 : index + 1;
    if (step < 0 || step >= count) {
        if (!wrap || count == 1) {
            return nullptr;
        }
        step = (step + count) % count;
    }
    return fields_[static_cast<size_t>(step)];
}

void KeyViewLoop::reveal(View& view) {
    for (View* v = view.superview(); v; v = v->superview()) {
        Rect r = view.convert(view.bounds(), v);
        if (auto* area = dynamic_cast<ScrollArea*>(v)) {
            area->scrollRectToVisible(r);
        } else if (auto* scroll = dynamic_cast<ScrollView*>(v)) {
            scroll->scrollRectToVisible(r, false);
        }
    }
}

} // namespace platform::ui
