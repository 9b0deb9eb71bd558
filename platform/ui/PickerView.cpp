/*
 * Keeps one PickerColumn for each component of the data source, fills it with the delegate's
 * titles and sets the columns side by side. Entering a window triggers a reload, which adds or
 * drops columns at the end, refills them all and asks for a new layout. A person's choice travels
 * from the column's handler through columnChose to the delegate, while selectRow uses the column's
 * silent setter.
 */
#include "platform/ui/PickerView.h"

#include <numeric>

namespace platform::ui {

PickerView::PickerView() {
    setBackgroundColor(Color::whiteColor());
    setFrame({0, 0, 320, preferredHeight});
}

void PickerView::setShowsSelectionIndicator(bool shows) {
    showsIndicator_ = shows;
    setNeedsDisplay();
}

Size PickerView::sizeThatFits(Size available) const {
    return {available.width, preferredHeight};
}

void PickerView::reloadAllComponents() {
    auto source = dataSource_.lock();
    auto delegate = delegate_.lock();
    // Without a data source the count is 0, so the loop below removes all columns and `source` is
    // not used further down.
    size_t count = source ? source->numberOfComponentsInPickerView(*this) : 0;
    while (columns_.size() > count) {
        columns_.back()->removeFromSuperview();
        columns_.pop_back();
    }
    while (columns_.size() < count) {
        auto column = make<PickerColumn>();
        // The index captured by the handler stays right for the column's whole life, because
        // columns are added and removed only at the back.
        size_t component = columns_.size();
        column->setOnChoose([this, component](size_t row) { columnChose(component, row); });
        addSubview(column);
        columns_.push_back(std::move(column));
    }
    for (size_t c = 0; c < count; ++c) {
        std::vector<std::string> titles(source->pickerViewNumberOfRowsInComponent(*this, c));
        // Without a delegate the titles stay empty strings, but the number of rows is still the
        // one the data source gave.
        for (size_t r = 0; delegate && r < titles.size(); ++r) {
            titles[r] = delegate->pickerViewTitleForRow(*this, r, c);
        }
        columns_[c]->setItems(std::move(titles));
    }
    setNeedsLayout();
}

PickerColumn* PickerView::columnForComponent(size_t component) const {
    return component < columns_.size() ? columns_[component].get() : nullptr;
}

long PickerView::selectedRowInComponent(size_t component) const {
    auto* column = columnForComponent(component);
    if (!column || column->items().empty()) {
        return -1;
    }
    return static_cast<long>(column->selectedIndex());
}

void PickerView::selectRow(size_t row, size_t component) {
    if (auto* column = columnForComponent(component)) {
        column->setSelectedIndex(row);
    }
}

void PickerView::columnChose(size_t component, size_t row) {
    if (auto delegate = delegate_.lock()) {
        delegate->pickerViewDidSelectRow(*this, row, component);
    }
}

void PickerView::didMoveToWindow() {
    if (window()) {
        reloadAllComponents();
    }
}

void PickerView::layoutSubviews() {
    Rect b = bounds();
    auto delegate = delegate_.lock();
    size_t count = columns_.size();
    // Leaving here avoids a division by zero below, and count - 1 wrapping round to a huge
    // unsigned value.
    if (count == 0) {
        return;
    }
    // The even share is what remains after the gaps: 3 columns in 320 points get (320 - 16) / 3,
    // about 101.3 each.
    double shared =
        (b.width() - columnGap * static_cast<double>(count - 1)) / static_cast<double>(count);
    std::vector<double> widths(count, shared);
    for (size_t c = 0; delegate && c < count; ++c) {
        double asked = delegate->pickerViewWidthForComponent(*this, c);
        widths[c] = asked > 0 ? asked : shared;
    }
    // Asked widths of 100 and 60 make a total of 168, so in a picker 320 wide the first column
    // starts 76 points in. A total wider than the picker starts at its left edge.
    double total = std::accumulate(widths.begin(), widths.end(), 0.0) +
                   columnGap * static_cast<double>(count - 1);
    // Columns narrower than the picker sit together in its middle.
    double x = b.x() + std::max(0.0, (b.width() - total) / 2);
    for (size_t c = 0; c < count; ++c) {
        columns_[c]->setFrame({x, b.y(), widths[c], b.height()});
        x += widths[c] + columnGap;
    }
}

void PickerView::draw(GraphicsContext& ctx, const Rect&) {
    // The columns have a clear background, so the band drawn here can show through behind their
    // texts.
    if (showsIndicator_) {
        PickerColumn::drawSelectionBand(ctx, bounds());
    }
}

} // namespace platform::ui
