/*
 * Lays out sections of equal-sized cells in as many columns as fit, and keeps only the cells near
 * the visible area loaded. reloadData asks the data source for the counts,
 * updateContentSizeForBounds turns them into columns, margins, row height and content size, and
 * layoutSubviews walks the positions with those numbers. For each position loadPosition loads,
 * places or unloads a cell and its label; visibleCells_ and visibleLabels_ hold what is loaded.
 * Layout does nothing before the first reload or without a usable cell size.
 */
#include "payment/NRVUIElements/NRVGridScrollView.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cmath>

namespace payment {

using namespace platform::ui;

namespace {

constexpr double labelSideInset = 5;

// Whole points, halves away from zero.
double roundPoint(double v) {
    return std::round(v);
}

} // namespace

// The scroll view's own pan asks the grid whether a touch may start a scroll, and its owner
// whether a scroll may begin.
class NRVGridScrollView::PanFilter : public GestureRecognizerDelegate {
public:
    // The inner delegate is the one the pan had before. It is not owned, so it must outlive this
    // filter.
    PanFilter(NRVGridScrollView& grid, GestureRecognizerDelegate* inner)
        : grid_(grid), inner_(inner) {}
    bool gestureRecognizerShouldBegin(GestureRecognizer& r) override {
        return inner_ ? inner_->gestureRecognizerShouldBegin(r) : true;
    }
    bool shouldReceiveTouch(GestureRecognizer& r, const Touch& t) override {
        return grid_.shouldReceiveTouch(r, t);
    }

private:
    NRVGridScrollView& grid_;
    GestureRecognizerDelegate* inner_;
};

NRVGridScrollView::NRVGridScrollView(const Rect& frame) : NRVCellScrollView(frame) {
    setBackgroundColor(Color::whiteColor());
    panFilter_ = std::make_unique<PanFilter>(*this, panGestureRecognizer().delegate());
    panGestureRecognizer().setDelegate(panFilter_.get());
}

NRVGridScrollView::~NRVGridScrollView() {
    // panFilter_ is a member and is destroyed before the base class, so the pan must not keep
    // pointing to it.
    panGestureRecognizer().setDelegate(nullptr);
}

void NRVGridScrollView::setDelegate(std::weak_ptr<NRVGridScrollViewDelegate> d) {
    delegate_ = d;
    setScrollDelegate(std::move(d));
}

void NRVGridScrollView::setLabelFont(const std::optional<Font>& font) {
    labelFont_ = font;
    // The row height takes this up at the next content size update; labels already loaded keep
    // their old font.
    labelHeight_ = labelHeightFor(font);
    if (font && !labelTextColor) {
        labelTextColor = Color::darkGray();
    }
}

void NRVGridScrollView::setScrollingBackgroundColor(const std::optional<Color>& c) {
    scrollingBackgroundColor_ = c;
    if (!c) {
        if (background_) {
            background_->removeFromSuperview();
            background_.reset();
        }
        return;
    }
    if (!background_) {
        background_ = make<View>(Rect{});
        background_->setUserInteractionEnabled(false);
        insertSubview(background_, 0);
    }
    background_->setBackgroundColor(*c);
}

void NRVGridScrollView::setGridHeaderView(View::Ptr view) {
    if (header_) {
        header_->removeFromSuperview();
    }
    header_ = std::move(view);
    if (header_) {
        addSubview(header_);
    }
    // The header's height enters the top margin and the content size, so the layout numbers must
    // be worked out again.
    reloadData();
}

void NRVGridScrollView::setGridFooterView(View::Ptr view) {
    if (footer_) {
        footer_->removeFromSuperview();
    }
    footer_ = std::move(view);
    if (footer_) {
        addSubview(footer_);
    }
    reloadData();
}

void NRVGridScrollView::setEditing(bool editing) {
    if (editing == editing_) {
        return;
    }
    editing_ = editing;
    auto ds = dataSource_.lock();
    // A copy, because the data source call below may reload the grid and change visibleCells_
    // during the loop.
    auto cells = visibleCells_;
    for (auto& [path, cell] : cells) {
        cell->setEditing(editing);
        if (ds) {
            ds->gridViewDidChangeEditingStateOfCell(*this, *cell, path);
        }
    }
}

void NRVGridScrollView::resetVisibleCells() {
    for (auto& [path, cell] : visibleCells_) {
        cell->removeFromSuperview();
    }
    for (auto& [path, label] : visibleLabels_) {
        label->removeFromSuperview();
    }
    visibleCells_.clear();
    visibleLabels_.clear();
    queuedCells_.clear();
    setNeedsLayout();
}

void NRVGridScrollView::reloadData() {
    resetVisibleCells();
    loaded_ = true;
    if (cellSize_.width == 0 && cellSize_.height == 0) {
        platform::log("NRVGridScrollView: cellSize not set!");
    }
    auto ds = dataSource_.lock();
    // Without a data source there is nothing to show, not one empty section.
    numberOfSections_ =
        ds ? std::max(0L, ds->numberOfSectionsInNRVGridScrollView(*this).value_or(1)) : 0;
    cellsPerSection_.clear();
    rowsPerSection_.clear();
    // Without a data source the section count is 0, so a null ds is not used in this loop.
    for (long s = 0; s < numberOfSections_; ++s) {
        cellsPerSection_.push_back(std::max(0L, ds->gridViewNumberOfCellsInSection(*this, s)));
    }
    updateContentSizeForBounds(bounds());
    setNeedsLayout();
}

bool NRVGridScrollView::metricsUsable() const {
    // A cell without width or height would give unbounded columns or rows.
    return cellSize_.width > 0 && cellSize_.height > 0;
}

void NRVGridScrollView::updateContentSizeForBounds(const Rect& rect) {
    if (static_cast<long>(cellsPerSection_.size()) != numberOfSections_ || !metricsUsable()) {
        return;
    }
    const EdgeInsets& pad = paddingInset_;
    double width = rect.width() - pad.left - pad.right;
    long columns = 1;
    if (width > 0) {
        // A cell wider than the view counts as the full width, giving one column. A width of 320
        // with cells of 100 gives floor(3.2), so 3 columns.
        columns =
            std::max(1L, static_cast<long>(std::floor(width / std::min(width, cellSize_.width))));
    }
    if (maximumNumberOfColumns_ > 0) {
        columns = std::min(columns, static_cast<long>(maximumNumberOfColumns_));
    }
    numberOfColumns_ = columns;
    rowsPerSection_.clear();
    long totalRows = 0;
    for (long count : cellsPerSection_) {
        // Rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows, and an empty section gives 0.
        long rows = (count + columns - 1) / columns;
        rowsPerSection_.push_back(rows);
        totalRows += rows;
    }
    // The width left over, shared out per column: (320 - 300) / 3 is about 6.67. It is negative
    // when a cell is wider than the view. The autosize flags choose where it is used.
    margin_ =
        (width - static_cast<double>(columns) * cellSize_.width) / static_cast<double>(columns);
    leftMargin_ = (autosizeLeftMargin ? margin_ * 0.5 : 0) + pad.left;
    double headerHeight = header_ ? header_->frame().height() : 0;
    double footerHeight = footer_ ? footer_->frame().height() : 0;
    topMargin_ = (autosizeTopMargin ? margin_ * 0.5 : 0) + headerHeight + pad.top;
    rowHeight_ = cellSize_.height + labelHeight_ + (autosizeVerticalMargins ? margin_ : 0);
    double visible = rect.height() - pad.top - pad.bottom;
    double height = static_cast<double>(totalRows) * rowHeight_ + headerHeight + footerHeight +
                    pad.top + pad.bottom;
    if (fillWithEmptyCells) {
        // With no padding this makes the content one point taller than the view, so a grid with
        // few cells can still scroll.
        height = std::max(height, visible + 1);
    }
    setContentSize({width, height});
    // Rounds down, so a row that would fit only in part is not counted: 450 points of room and
    // rows of 100 give 4.
    numberOfRowsThatFit_ =
        rowHeight_ > 0 ? static_cast<long>(std::floor((visible - topMargin_) / rowHeight_)) : 0;
    setNeedsLayout();
}

void NRVGridScrollView::setBounds(const Rect& b) {
    // Scrolling moves only the origin of the bounds, so the layout numbers are worked out again
    // just when the size changes.
    if (b.size != bounds().size) {
        updateContentSizeForBounds(b);
    }
    ScrollView::setBounds(b);
}

void NRVGridScrollView::setFrame(const Rect& f) {
    if (f.size != frame().size) {
        updateContentSizeForBounds(f);
    }
    ScrollView::setFrame(f);
}

void NRVGridScrollView::willMoveToSuperview(View* superview) {
    ScrollView::willMoveToSuperview(superview);
    if (superview) {
        reloadData();
    }
}

void NRVGridScrollView::unload(IndexPath path) {
    if (auto it = visibleCells_.find(path); it != visibleCells_.end()) {
        auto cell = it->second;
        visibleCells_.erase(it);
        pool(cell);
    }
    if (auto it = visibleLabels_.find(path); it != visibleLabels_.end()) {
        it->second->removeFromSuperview();
        visibleLabels_.erase(it);
    }
}

void NRVGridScrollView::loadPosition(IndexPath path, const Rect& cellRect, const Rect& load,
                                     long count, bool reportEditing) {
    // A position outside the load area gives up its cell and label; on coming back it asks the
    // data source again.
    if (cellRect.intersection(load).isEmpty()) {
        unload(path);
        return;
    }
    auto ds = dataSource_.lock();
    auto it = visibleCells_.find(path);
    if (it == visibleCells_.end()) {
        auto cell = !ds                ? nullptr
                    : path.row < count ? ds->gridViewCellAtIndexPath(*this, path)
                                       : ds->gridViewEmptyCellAtIndexPath(*this, path);
        // A null cell leaves the position empty, without a label, and is asked for again at the
        // next layout.
        if (!cell) {
            return;
        }
        it = visibleCells_.emplace(path, cell).first;
        // Goes to the bottom of the stack, so labels, header and footer stay above the cells.
        insertSubview(cell, 0);
    }
    NRVGridCellView& cell = *it->second;
    cell.setBounds({0, 0, cellSize_.width, cellSize_.height});
    cell.setCenter({cellRect.x() + cellSize_.width / 2, cellRect.y() + cellSize_.height / 2});
    if (cell.editing() != editing_) {
        cell.setEditing(editing_);
        if (ds && reportEditing) {
            ds->gridViewDidChangeEditingStateOfCell(*this, cell, path);
        }
    }
    auto label = visibleLabels_.find(path);
    // The text is asked for once, when the label is made, so a new text shows only after a reload
    // or after the position has been unloaded.
    if (label == visibleLabels_.end() && labelFont_) {
        auto l = make<Label>();
        l->setFont(*labelFont_);
        l->setTextColor(labelTextColor.value_or(Color::darkGray()));
        l->setTextAlignment(TextAlignment::Center);
        l->setMinimumScaleFactor(0.8);
        l->setAdjustsFontSizeToFitWidth(true);
        l->setText(ds ? ds->gridViewTextForLabelAtIndexPath(*this, path).value_or("") : "");
        label = visibleLabels_.emplace(path, l).first;
        addSubview(l);
    }
    if (label != visibleLabels_.end()) {
        label->second->setFrame({cellRect.x() + labelSideInset, cellRect.y() + cellSize_.height,
                                 cellSize_.width - 2 * labelSideInset, labelHeight_});
    }
}

void NRVGridScrollView::layoutSubviews() {
    ScrollView::layoutSubviews();
    if (!loaded_ || !metricsUsable() || rowsPerSection_.size() != cellsPerSection_.size()) {
        return;
    }
    // In content coordinates, as the origin of the bounds follows the scroll offset. Negative
    // insets widen the area, so that cells load ahead.
    Rect load = bounds().inset(preloadInsets_);
    // Each position visited is taken off this copy. What remains has left the grid, such as filler
    // cells after the view became shorter, and is unloaded below.
    auto leftovers = visibleCells_;
    double y0 = topMargin_;
    double step = cellSize_.width + (autosizeHorizontalMargins ? margin_ : 0);
    bool oneSection = numberOfSections_ == 1;
    for (long s = 0; s < numberOfSections_; ++s) {
        long count = cellsPerSection_[static_cast<size_t>(s)];
        long rows = rowsPerSection_[static_cast<size_t>(s)];
        if (fillWithEmptyCells && oneSection) {
            // Filler rows reach down the view only with one section; with more, fillers just
            // complete each section's last row.
            rows = std::max(rows, numberOfRowsThatFit_);
        }
        for (long r = 0; r < rows; ++r) {
            for (long c = 0; c < numberOfColumns_; ++c) {
                // Cells count across, then down: with 3 columns, row 2 and column 1 hold cell 7.
                long i = r * numberOfColumns_ + c;
                if (i >= count && !fillWithEmptyCells) {
                    break;
                }
                IndexPath path = IndexPath::forRow(i, s);
                leftovers.erase(path);
                // Each origin is rounded from its exact place, so errors do not add up: a left
                // margin of 3.33 and a step of 106.67 give 3, 110 and 217.
                Rect cell{roundPoint(leftMargin_ + static_cast<double>(c) * step),
                          roundPoint(y0 + static_cast<double>(r) * rowHeight_), cellSize_.width,
                          cellSize_.height};
                loadPosition(path, cell, load, count, true);
            }
        }
        y0 += static_cast<double>(rows) * rowHeight_;
    }
    placeFooter(y0);
    for (auto& [path, cell] : leftovers) {
        unload(path);
    }
    placeBackground();
}

void NRVGridScrollView::placeFooter(double y0) {
    if (!footer_) {
        return;
    }
    footer_->setCenter({frame().width() / 2, footer_->center().y});
    Rect f = footer_->frame();
    footer_->setFrame({roundPoint(f.x()), y0 - margin_, f.width(), f.height()});
}

void NRVGridScrollView::placeBackground() {
    if (!background_) {
        return;
    }
    double unit = rowHeight_ - (autosizeVerticalMargins ? margin_ : 0);
    if (unit <= 0) {
        return;
    }
    double frameHeight = frame().height();
    // A whole number of units at least as tall as the frame: units of 100 in a 480-point frame
    // give 500. The background starts that far above the first row and runs on past the content,
    // so scrolling beyond either end still shows it.
    double p = roundPoint(unit * std::ceil(frameHeight / unit));
    double a = verticalBackgroundColorAdjustment;
    background_->setFrame({0, topMargin_ - p + a, std::max(frame().width(), contentSize().width),
                           2 * p + std::max(frameHeight, contentSize().height) + a});
    // loadPosition inserts cells at index 0, which would otherwise leave them under the
    // background.
    sendSubviewToBack(background_.get());
}

Rect NRVGridScrollView::rectForCellAtIndexPath(IndexPath path) const {
    // Gives an empty rectangle for a section that does not exist or before the rows are worked
    // out; the row is not checked against the cell count.
    if (path.section < 0 || path.section >= numberOfSections_ ||
        static_cast<long>(rowsPerSection_.size()) != numberOfSections_ || numberOfColumns_ < 1) {
        return {};
    }
    double pitch = cellSize_.height + labelHeight_ + margin_;
    double y = topMargin_;
    for (long s = 0; s < path.section; ++s) {
        y += static_cast<double>(rowsPerSection_[static_cast<size_t>(s)]) * pitch;
    }
    long row = path.row / numberOfColumns_;
    long column = path.row - row * numberOfColumns_;
    return {roundPoint(leftMargin_ + static_cast<double>(column) * (cellSize_.width + margin_)),
            roundPoint(y + static_cast<double>(row) * pitch), cellSize_.width, cellSize_.height};
}

// Null when no label is loaded there. The grid owns the label, so the pointer should not be kept
// past its unloading.
Label* NRVGridScrollView::labelAtIndexPath(IndexPath path) const {
    auto it = visibleLabels_.find(path);
    return it == visibleLabels_.end() ? nullptr : it->second.get();
}

void NRVGridScrollView::scrollToCellAtIndexPath(IndexPath path, bool animated) {
    Rect r = rectForCellAtIndexPath(path);
    if (!r.isEmpty()) {
        scrollRectToVisible(r, animated);
    }
}

bool NRVGridScrollView::shouldReceiveTouch(GestureRecognizer&, const Touch& t) {
    if (!header_ && !footer_) {
        return true;
    }
    Point p = convertFromWindow(t.windowLocation);
    // The header area is everything above topMargin_, so it takes in the top padding too.
    if (!allowsScrollingTouchesOnHeaderView && header_ && p.y < topMargin_) {
        return false;
    }
    if (!allowsScrollingTouchesOnFooterView && footer_ &&
        p.y > contentSize().height - footer_->frame().height()) {
        return false;
    }
    return true;
}

void NRVGridScrollView::didTapCell(IndexPath path) {
    if (auto d = delegate_.lock()) {
        d->gridViewDidSelectCellAtIndexPath(*this, path);
    }
}

void NRVGridScrollView::didLongPressCell(IndexPath path) {
    if (auto d = delegate_.lock()) {
        d->gridViewDidLongPressCellAtIndexPath(*this, path);
    }
}

} // namespace payment
