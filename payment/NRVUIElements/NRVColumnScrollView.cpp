/*
 * Lays out a strip of cells grouped in sections, with views only for the cells in sight and at
 * most one title label per section. reloadData takes the counts from the data source and stores
 * them; layoutSubviews then walks the sections from left to right and hands each one's starting x
 * to layoutSection for the cells and layoutTitle for the label. The column width must be set
 * first, because every position derives from it.
 */
#include "payment/NRVUIElements/NRVColumnScrollView.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cmath>

namespace payment {

using namespace platform::ui;

namespace {

// Where a title waits while its section is scrolled past, kept for its return.
constexpr double outOfSight = -100000;

} // namespace

NRVColumnScrollView::NRVColumnScrollView(const Rect& frame) : NRVCellScrollView(frame) {}

void NRVColumnScrollView::setDelegate(std::weak_ptr<NRVColumnScrollViewDelegate> d) {
    delegate_ = d;
    setScrollDelegate(std::move(d));
}

void NRVColumnScrollView::setLabelFont(const std::optional<Font>& font) {
    labelFont_ = font;
    labelHeight_ = labelHeightFor(font);
    // layoutTitle shows nothing unless both font and colour are set, so a font alone brings a
    // default colour; one already chosen stays.
    if (font && !labelTextColor) {
        labelTextColor = Color::darkGray();
    }
}

// Labels go as well as cells, because a label gets its text only when it is created and would keep
// the old title.
void NRVColumnScrollView::resetVisibleCells() {
    for (auto& [path, cell] : visibleCells_) {
        cell->removeFromSuperview();
    }
    for (auto& [section, label] : visibleLabels_) {
        label->removeFromSuperview();
    }
    visibleCells_.clear();
    visibleLabels_.clear();
    setNeedsLayout();
}

// Counts are read from the data source only here, so a change in them shows after the next call.
// Without a data source the strip becomes empty.
void NRVColumnScrollView::reloadData() {
    resetVisibleCells();
    if (columnWidth_ == 0) {
        platform::log("NRVColumnScrollView: cellSize not set!");
    }
    cells_.clear();
    double width = 0;
    if (auto ds = dataSource_.lock()) {
        long sections = std::max(0L, ds->columnViewNumberOfSections(*this));
        for (long s = 0; s < sections; ++s) {
            long count = ds->columnViewNumberOfCellsInSection(*this, s);
            cells_.push_back(count);
            width = std::trunc(width + static_cast<double>(std::max(0L, count)) * columnWidth_);
        }
    }
    setContentSize({width, frame().height()});
    setNeedsLayout();
}

long NRVColumnScrollView::numberOfCellsInSection(long section) const {
    if (section < 0 || section >= numberOfSections()) {
        return 0;
    }
    return std::max(0L, cells_[static_cast<size_t>(section)]);
}

void NRVColumnScrollView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // A zero width would put every column at the same place: nothing is laid out.
    if (columnWidth_ <= 0) {
        return;
    }
    Rect seen = bounds();
    // Starts as all the cells on show; layoutSection strikes out each path it meets, so what
    // remains lies outside the current counts and is pooled below.
    auto leftovers = visibleCells_;
    double x0 = 0;
    for (long s = 0; s < numberOfSections(); ++s) {
        layoutSection(s, x0, seen, leftovers);
        layoutTitle(s, x0, seen);
        x0 += static_cast<double>(numberOfCellsInSection(s)) * columnWidth_;
    }
    setContentSize({x0, frame().height()});
    for (auto& [path, cell] : leftovers) {
        visibleCells_.erase(path);
        pool(cell);
    }
}

void NRVColumnScrollView::layoutSection(
    long s, double x0, const Rect& seen,
    std::map<IndexPath, std::shared_ptr<NRVGridCellView>>& leftovers) {
    auto ds = dataSource_.lock();
    const EdgeInsets& pad = paddingInset_;
    for (long c = 0; c < numberOfCellsInSection(s); ++c) {
        IndexPath path = IndexPath::forRow(c, s);
        leftovers.erase(path);
        Rect f{std::round(x0 + static_cast<double>(c) * columnWidth_), 0, columnWidth_,
               frame().height()};
        if (pad != EdgeInsets{}) {
            f = {f.x() + pad.left, pad.top, f.width() - pad.left - pad.right,
                 f.height() - pad.top - pad.bottom};
        }
        auto it = visibleCells_.find(path);
        // Tested after the padding is taken off, so a cell with only its padding in sight is not
        // loaded.
        if (f.intersection(seen).isEmpty()) {
            if (it != visibleCells_.end()) {
                pool(it->second);
                visibleCells_.erase(it);
            }
            continue;
        }
        if (it == visibleCells_.end()) {
            auto cell = ds ? ds->columnViewCellAtIndexPath(*this, path) : nullptr;
            // The slot stays empty, and the data source is asked again at the next layout.
            if (!cell) {
                continue;
            }
            it = visibleCells_.emplace(path, cell).first;
            insertSubview(cell, 0);
        }
        it->second->setFrame(f);
    }
}

void NRVColumnScrollView::layoutTitle(long s, double x0, const Rect& seen) {
    auto ds = dataSource_.lock();
    if (!ds || !labelFont_ || !labelTextColor) {
        return;
    }
    auto title = ds->columnViewTitleForSection(*this, s);
    if (!title) {
        return;
    }
    const EdgeInsets& pad = paddingInset_;
    double bx = seen.x();
    double insetLeft = contentInset().left;
    double inner =
        static_cast<double>(numberOfCellsInSection(s)) * columnWidth_ - pad.left - pad.right;
    double end = x0 + inner;
    double widest = std::min(inner, seen.width()) - pad.left - pad.right;
    double w = std::min(labelFont_->measureText(*title).width, widest);
    std::optional<Rect> r;
    // Without padding or inset, take five 100-wide cells from x 0, a 320-wide view and an 80-wide
    // title. At offset 200 the title is pinned at 200; at 450 it would reach 530, past the end at
    // 500, so it is pushed back to 420; beyond 500 it has no place.
    if (x0 - insetLeft >= bx) {
        r = Rect{x0 + pad.left, 0, widest, labelHeight_};
    } else if (bx > end) {
        r = std::nullopt;
    } else if (bx + w + insetLeft > end) {
        r = Rect{pad.left + end - w, 0, w, labelHeight_};
    } else {
        r = Rect{pad.left + bx + insetLeft, 0, w, labelHeight_};
    }
    auto it = visibleLabels_.find(s);
    bool meets = r && !r->intersection(seen).isEmpty();
    // A title with a place outside the view loses its label. One without a place, its section
    // being scrolled past, skips this and has its label parked at outOfSight for reuse.
    if (r && !meets) {
        if (it != visibleLabels_.end()) {
            it->second->removeFromSuperview();
            visibleLabels_.erase(it);
        }
        return;
    }
    if (it == visibleLabels_.end() && meets) {
        auto label = make<Label>();
        label->setFont(*labelFont_);
        label->setTextColor(*labelTextColor);
        label->setTextAlignment(TextAlignment::Left);
        // Text may shrink by 6 points but not below 10: a 14-point font gives 10/14, a 20-point
        // one 14/20.
        label->setMinimumScaleFactor(std::max(labelFont_->size() - 6, 10.0) / labelFont_->size());
        label->setAdjustsFontSizeToFitWidth(true);
        label->setBackgroundColor(Color::clear());
        label->setText(*title);
        it = visibleLabels_.emplace(s, label).first;
        addSubview(label);
    }
    if (it != visibleLabels_.end()) {
        it->second->setFrame(r ? *r : Rect{outOfSight, 0, w, labelHeight_});
    }
}

Label* NRVColumnScrollView::titleLabelForSection(long section) const {
    auto it = visibleLabels_.find(section);
    return it == visibleLabels_.end() ? nullptr : it->second.get();
}

Rect NRVColumnScrollView::rectForCellAtIndexPath(IndexPath path) const {
    if (path.section < 0 || path.section >= numberOfSections()) {
        return {};
    }
    double a = 0;
    for (long s = 0; s < path.section; ++s) {
        a = std::trunc(a + static_cast<double>(numberOfCellsInSection(s)) * columnWidth_);
    }
    const EdgeInsets& pad = paddingInset_;
    return {a + static_cast<double>(path.row) * columnWidth_ + pad.left, pad.top,
            columnWidth_ - pad.left - pad.right, frame().height() - pad.top - pad.bottom};
}

void NRVColumnScrollView::scrollToCellAtIndexPath(IndexPath path, bool animated) {
    Rect r = rectForCellAtIndexPath(path);
    if (r.isEmpty()) {
        return;
    }
    double x = std::round(r.midX() - bounds().width() / 2);
    // The right limit is applied before the left, so the left wins when the content is narrower
    // than the view. With content 1000 and view 320, a cell centred at 950 asks for 790 and gets
    // 680.
    x = std::min(x, contentSize().width - bounds().width() + contentInset().right);
    x = std::max(x, -contentInset().left);
    setContentOffset({x, 0}, animated);
}

void NRVColumnScrollView::didTapCell(IndexPath path) {
    if (auto d = delegate_.lock()) {
        d->columnViewDidSelectCellAtIndexPath(*this, path);
    }
}

void NRVColumnScrollView::didLongPressCell(IndexPath path) {
    if (auto d = delegate_.lock()) {
        d->columnViewDidLongPressCellAtIndexPath(*this, path);
    }
}

} // namespace payment
