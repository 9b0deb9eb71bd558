/*
 * Shows a list of texts around a selected row and changes that row by drag, click or wheel. Every
 * later change of the selection goes through moveTo, which clamps it and asks for a redraw. The
 * touch and wheel handlers reach it through choose, which calls the owner's handler only when the
 * row really changed; setItems and setSelectedIndex call moveTo directly and so stay silent.
 */
#include "platform/ui/PickerColumn.h"

#include "platform/ui/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

PickerColumn::PickerColumn() {
    setBackgroundColor(Color::clear());
    setClipsToBounds(true);
}

void PickerColumn::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    // The selected row survives new items if it is still in range; otherwise it falls back to the
    // last one, so row 5 becomes row 2 in a list of 3.
    moveTo(static_cast<long>(selected_));
    // Needed even when the index stayed the same, since moveTo then asks for no redraw although
    // the texts may differ.
    setNeedsDisplay();
}

void PickerColumn::setSelectedIndex(size_t index) {
    moveTo(static_cast<long>(index));
}

void PickerColumn::setTextAlignment(TextAlignment a) {
    alignment_ = a;
    setNeedsDisplay();
}

bool PickerColumn::moveTo(long index) {
    // An empty list leaves the selection at 0, so index 0 alone does not prove that there is a
    // row.
    long last = items_.empty() ? 0 : static_cast<long>(items_.size()) - 1;
    auto clamped = static_cast<size_t>(std::clamp(index, 0L, last));
    if (clamped == selected_) {
        return false;
    }
    selected_ = clamped;
    setNeedsDisplay();
    return true;
}

void PickerColumn::choose(long index) {
    if (moveTo(index) && onChoose_) {
        onChoose_(selected_);
    }
}

void PickerColumn::touchesBegan(const Touch& t) {
    touchStart_ = t.windowLocation;
    indexAtTouch_ = selected_;
    touching_ = true;
    dragging_ = false;
}

void PickerColumn::touchesMoved(const Touch& t) {
    if (!touching_) {
        return;
    }
    double dy = t.windowLocation.y - touchStart_.y;
    // Once set, the flag holds until the next press, so a finger that returns to its starting
    // point is not taken for a click on release.
    dragging_ = dragging_ || std::fabs(dy) > dragThreshold;
    // Rows are counted from the one selected at touch down, so repeated moves do not add up: from
    // row 5, a pull of 85 points rounds to 2 rows and gives row 3.
    if (dragging_) {
        // The rows follow the finger: pulling down brings earlier rows to the middle.
        choose(static_cast<long>(indexAtTouch_) - std::lround(dy / rowHeight));
    }
}

void PickerColumn::touchesEnded(const Touch& t) {
    if (!touching_) {
        return;
    }
    touching_ = false;
    if (dragging_) {
        return;
    }
    double fromMiddle = t.locationIn(this).y - bounds().midY();
    // A click 50 points below the middle rounds to one row down; one less than 20 points away
    // keeps the row, and the handler is not called.
    choose(static_cast<long>(selected_) + std::lround(fromMiddle / rowHeight));
}

void PickerColumn::touchesCancelled(const Touch&) {
    touching_ = false;
}

bool PickerColumn::scrollBy(Point delta) {
    wheelRest_ += delta.y;
    // Only whole rows are taken and the remainder is carried over: two scrolls of 30 points give
    // no row, then one row with 20 points left.
    long rows = std::lround(std::trunc(wheelRest_ / rowHeight));
    if (rows == 0) {
        return true;
    }
    wheelRest_ -= static_cast<double>(rows) * rowHeight;
    size_t before = selected_;
    choose(static_cast<long>(selected_) + rows);
    return selected_ != before;
}

void PickerColumn::draw(GraphicsContext& ctx, const Rect&) {
    Rect b = bounds();
    double middle = b.midY();
    TextStyle style{Font::system(20), alignment_, 1};
    // Half the height in rows, rounded up so that partly visible rows are drawn too: a height of
    // 216 gives 2.7, so 3 rows on each side.
    long shown = static_cast<long>(std::ceil(b.height() / rowHeight / 2));
    for (long k = -shown; k <= shown; ++k) {
        long index = static_cast<long>(selected_) + k;
        if (index < 0 || index >= static_cast<long>(items_.size())) {
            continue;
        }
        // Rows fade and darken less the farther they are from the middle, as on a drum.
        double fade = 1.0 - 0.28 * static_cast<double>(std::labs(k));
        Color colour = k == 0 ? Color::black() : Color::white(0.35, std::max(0.15, fade));
        Rect row{b.x() + 8, middle - rowHeight / 2 + static_cast<double>(k) * rowHeight,
                 b.width() - 16, rowHeight};
        ctx.drawText(items_[static_cast<size_t>(index)], row, style, colour);
    }
}

void PickerColumn::drawSelectionBand(GraphicsContext& ctx, const Rect& b) {
    Rect band{b.x(), b.midY() - rowHeight / 2, b.width(), rowHeight};
    ctx.fillRect(band, Color::rgb(0.93, 0.95, 0.98));
    Color rule = Color::white(0.75);
    ctx.line({band.x(), band.y()}, {band.maxX(), band.y()}, rule, 1);
    ctx.line({band.x(), band.maxY()}, {band.maxX(), band.maxY()}, rule, 1);
}

} // namespace platform::ui
