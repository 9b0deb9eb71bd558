/*
 * Shows columns side by side, each as wide as the view, and loads only those in sight plus a
 * preload margin. reloadData asks for the column count and sizes the content; each layout pass
 * then drops views out of range and requests missing ones. Views are kept by position, which in
 * infinite scrolling runs on past the column count and is reduced to a column by modulo. The
 * current index follows the scroll position once a movement ends, and is then passed to the page
 * control and the paging delegate.
 */
#include "payment/NRVUIElements/NRVColumnPagingScrollView.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace payment {

using platform::ui::Control;
using platform::ui::ControlEvent;
using platform::ui::PageControl;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::Size;
using platform::ui::View;

namespace {

// Positions and column indices are computed in single precision, as the layout always was:
// it decides which column counts as current at the halfway point.
long long floorSingle(double numerator, double denominator) {
    // The floor rounds downwards also below zero: -10 over 320 gives -1 where a plain cast would
    // give 0. The denominator must not be zero, since an infinite or NaN result has no valid
    // integer value.
    return static_cast<long long>(
        std::floor(static_cast<float>(numerator) / static_cast<float>(denominator)));
}

} // namespace

NRVColumnPagingScrollView::NRVColumnPagingScrollView() = default;

NRVColumnPagingScrollView::~NRVColumnPagingScrollView() {
    // The view is its own scroll delegate, so the pointer is cleared before the base class is
    // destroyed.
    setDelegate(nullptr);
}

void NRVColumnPagingScrollView::setPageControl(std::shared_ptr<PageControl> pc) {
    pageControl_ = std::move(pc);
    if (!pageControl_) {
        return;
    }
    updatePageControl();
    pageControl_->updateCurrentPageDisplay();
    // The control wired last gets no second action when it is set again, which would page twice
    // for one change.
    if (wiredPageControl_ == pageControl_.get()) {
        return;
    }
    wiredPageControl_ = pageControl_.get();
    // A control handed on to another view stops paging this one.
    std::weak_ptr<View> weak = weak_from_this();
    // The view owns the control and the control owns this action, so capturing the view strongly
    // would keep both alive for good.
    pageControl_->addAction(ControlEvent::ValueChanged, [weak](Control& control) {
        auto self = std::static_pointer_cast<NRVColumnPagingScrollView>(weak.lock());
        if (self && self->pageControl_.get() == &control) {
            self->pageControlValueChanged();
        }
    });
}

void NRVColumnPagingScrollView::updatePageControl() {
    if (!pageControl_) {
        return;
    }
    // The control shows at least one page, even when there are no columns.
    pageControl_->setNumberOfPages(static_cast<int>(std::max<size_t>(1, numberOfColumns_)));
    pageControl_->setCurrentPage(static_cast<int>(currentColumnIndex_));
}

void NRVColumnPagingScrollView::setPreloadMargin(size_t margin) {
    preloadMargin_ = margin;
    setNeedsLayout();
}

double NRVColumnPagingScrollView::floatingColumnIndex() const {
    double w = columnWidth();
    // A fraction shows how far a scroll has come: offset 480 at a width of 320 gives 1.5.
    return w == 0 ? 0 : contentOffset().x / w;
}

void NRVColumnPagingScrollView::willMoveToSuperview(View* superview) {
    // A null superview means removal, which needs no reload.
    if (superview) {
        reloadData();
    }
}

void NRVColumnPagingScrollView::reloadData() {
    setScrollsToTop(false);
    setDelegate(this);
    // The positions are copied first because dropColumnView erases from the map, which would
    // invalidate the loop over it.
    std::vector<size_t> positions;
    for (auto& [position, view] : visibleColumnViews_) {
        positions.push_back(position);
    }
    for (size_t position : positions) {
        dropColumnView(position);
    }
    setPagingEnabled(true);
    setShowsHorizontalScrollIndicator(false);
    auto ds = dataSource_.lock();
    // A data source that has gone away counts as one with no columns.
    numberOfColumns_ = ds ? ds->numberOfColumnsInColumPagingView(*this) : 0;
    // With 3 columns left and a current index of 4, the view moves to column 2. With none left the
    // index stays as it is.
    bool beyondLast = numberOfColumns_ > 0 && currentColumnIndex_ >= numberOfColumns_;
    if (pageControl_) {
        updatePageControl();
        pageControl_->updateCurrentPageDisplay();
    }
    updateContentSizeForBounds(bounds());
    // The move to the last column comes after the new content size, which would otherwise
    // stop its animation half way and leave the offset past the end of the content.
    if (beyondLast) {
        // The first load jumps to the column; later reloads animate.
        setCurrentColumnIndex(numberOfColumns_ - 1, !firstLoad_);
    }
    setNeedsLayout();
    firstLoad_ = false;
}

void NRVColumnPagingScrollView::dropColumnView(size_t position) {
    auto it = visibleColumnViews_.find(position);
    if (it == visibleColumnViews_.end()) {
        return;
    }
    // This reference keeps the view alive until both delegate calls are done, although the map
    // entry goes in between.
    View::Ptr view = it->second;
    auto delegate = pagingDelegate_.lock();
    if (delegate) {
        delegate->columnPagingViewWillRemoveViewForColumn(*this, position);
    }
    view->removeFromSuperview();
    visibleColumnViews_.erase(position);
    if (delegate) {
        delegate->columnPagingViewDidRemoveViewForColumn(*this, position);
    }
}

void NRVColumnPagingScrollView::updateContentSizeForBounds(const Rect& b) {
    double w = b.width();
    double repeats = infiniteScrolling() ? static_cast<double>(repetitions) : 1;
    Size size{w * static_cast<double>(numberOfColumns_) * repeats, b.height()};
    // An unchanged size returns early and so leaves the user's scroll offset alone.
    if (size == contentSize()) {
        return;
    }
    setContentSize({});
    setContentOffset({});
    // The offset is rebuilt from the current column, not from the old offset, which belonged to
    // the old width: column 2 at a width of 320 lands at 640. In infinite scrolling this is the
    // first repetition.
    double x = w * static_cast<double>(currentColumnIndex_);
    setNeedsLayout();
    auto apply = [&] {
        setContentSize(size);
        setContentOffset({x, 0}, false);
    };
    if (disableAnimation_) {
        View::performWithoutAnimation(apply);
        layoutIfNeeded();
    } else {
        apply();
    }
}

// In infinite scrolling a column exists once per period, and the copy nearest to the offset is
// chosen. With 3 columns of width 100 and an offset of 500, column 0 has copies at 300, 600 and 0,
// at distances of 200, 100 and 500, so 600 wins if the content reaches beyond it.
Rect NRVColumnPagingScrollView::rectForColumnViewAtIndex(size_t column) const {
    double w = bounds().width();
    double h = bounds().height();
    double x = static_cast<double>(column) * w;
    double period = w * static_cast<double>(numberOfColumns_);
    if (infiniteScrolling() && period != 0) {
        double offset = contentOffset().x;
        double base = period * static_cast<double>(floorSingle(offset, period));
        double a = x + base;
        double b = a + period;
        double c = a - period;
        constexpr double far = std::numeric_limits<double>::infinity();
        double toA = std::fabs(a - offset);
        // An infinite distance rules out a copy that starts past the end of the content or, below,
        // before its beginning.
        double toB = b < contentSize().width ? std::fabs(b - offset) : far;
        double toC = base > 0 ? std::fabs(c - offset) : far;
        // A tie goes to the later copy first, then to the one in the current period.
        x = (toB <= toA && toB <= toC) ? b : (toA <= toC ? a : c);
    }
    return {x, 0, w, h};
}

void NRVColumnPagingScrollView::layoutColumnView(View& view, size_t column) {
    Rect r = rectForColumnViewAtIndex(column).inset(columnInset_);
    // Only the size of the bounds changes; their origin is kept, so a page that scrolls its own
    // content does not jump.
    view.setBounds({view.bounds().origin, r.size});
    view.setCenter(r.center());
}

void NRVColumnPagingScrollView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // A new size keeps the current column in view.
    if (bounds().size != laidOutSize_) {
        // The size is recorded before the content is updated, because that update can run a nested
        // layout, which must not enter this branch again.
        laidOutSize_ = bounds().size;
        updateContentSizeForBounds(bounds());
        scrollRectToVisible(rectForColumnViewAtIndex(currentColumnIndex_), false);
    }
    // loadColumns divides by the width and takes a modulo by the column count, so neither may be
    // zero.
    if (columnWidth() == 0 || numberOfColumns_ == 0) {
        return;
    }
    loadColumns();
}

void NRVColumnPagingScrollView::loadColumns() {
    double w = columnWidth();
    double offset = contentOffset().x;
    auto margin = static_cast<long long>(preloadMargin_);
    long long first = std::max(0LL, floorSingle(offset, w) - margin);
    // The -1 keeps an exactly aligned view to one column: offset 320 at a width of 320 gives 639 /
    // 320, so first and last are both 1. At offset 480 the range is 1 to 2.
    long long last = floorSingle(offset + w - 1, w) + margin;
    // Infinite scrolling has no last position here; the modulo below maps each one to a column.
    if (!infiniteScrolling()) {
        last = std::min(last, static_cast<long long>(numberOfColumns_) - 1);
    }
    // As in reloadData, the positions are gathered first so that no entry is erased during the
    // loop.
    std::vector<size_t> outside;
    for (auto& [position, view] : visibleColumnViews_) {
        auto p = static_cast<long long>(position);
        if (p < first || p > last) {
            outside.push_back(position);
        }
    }
    for (size_t position : outside) {
        dropColumnView(position);
    }
    auto ds = dataSource_.lock();
    for (long long p = first; p <= last; ++p) {
        auto position = static_cast<size_t>(p);
        // With 3 columns, position 7 shows column 1.
        size_t column = position % numberOfColumns_;
        if (auto it = visibleColumnViews_.find(position); it != visibleColumnViews_.end()) {
            // A view that is already loaded is only placed again, since the bounds may have
            // changed.
            layoutColumnView(*it->second, column);
            continue;
        }
        auto delegate = pagingDelegate_.lock();
        if (delegate) {
            // This call precedes the request for the view, so a column for which the source
            // returns null gets it without the matching Did call.
            delegate->columnPagingViewWillAddViewForColumn(*this, column);
        }
        View::Ptr view = ds ? ds->columnPagingView(*this, column) : nullptr;
        if (!view) {
            // Nothing is recorded for a missing view, so the next layout pass asks for it again.
            continue;
        }
        layoutColumnView(*view, column);
        // New pages go behind the subviews that are already there.
        insertSubview(view, 0);
        visibleColumnViews_[position] = view;
        if (delegate) {
            delegate->columnPagingViewDidAddViewForColumn(*this, column);
        }
    }
}

std::vector<View::Ptr> NRVColumnPagingScrollView::arrayOfVisibleColumnViews() const {
    std::vector<View::Ptr> views;
    for (auto& [position, view] : visibleColumnViews_) {
        views.push_back(view);
    }
    return views;
}

// A column counts as current once at least half of it is in view.
size_t NRVColumnPagingScrollView::columnIndexForScrollPosition() const {
    double fw = frame().width();
    if (numberOfColumns_ == 0 || fw == 0) {
        return 0;
    }
    // Adding half a width makes the floor round to the nearest column: at a width of 320, x = 159
    // gives 0 and x = 160 gives 1.
    long long index = std::max(0LL, floorSingle(bounds().x() + fw / 2, fw));
    auto column = static_cast<size_t>(index);
    // Past the last column, infinite scrolling wraps round and a finite strip stays on the last
    // one.
    return infiniteScrolling() ? column % numberOfColumns_ : std::min(column, numberOfColumns_ - 1);
}

void NRVColumnPagingScrollView::setCurrentColumnIndexForScrollPosition() {
    size_t index = columnIndexForScrollPosition();
    if (index == currentColumnIndex_) {
        return;
    }
    // The index is stored before the delegate is told, so a delegate that reads it back sees the
    // new value.
    currentColumnIndex_ = index;
    // While a move started by the page control is under way, the control already shows its target
    // and is not written to.
    if (pageControl_ && !pageControlUsed_) {
        pageControl_->setCurrentPage(static_cast<int>(index));
    }
    if (auto delegate = pagingDelegate_.lock()) {
        delegate->columnPagingViewDidChangePageToIndex(*this, index);
    }
    animationTargetIndex_.reset();
}

void NRVColumnPagingScrollView::setCurrentColumnIndex(size_t index, bool animated) {
    if (numberOfColumns_ == 0) {
        return;
    }
    // An index past the end wraps: 4 of 3 columns becomes 1.
    index %= numberOfColumns_;
    Rect r = rectForColumnViewAtIndex(index);
    if (animated) {
        // The current index is left alone here; it changes when the animation ends and the scroll
        // position is read.
        animationTargetIndex_ = index;
        scrollRectToVisible(r, true);
        setContentOffset(r.origin, true);
        return;
    }
    currentColumnIndex_ = index;
    animationTargetIndex_.reset();
    scrollRectToVisible(r, false);
    if (auto delegate = pagingDelegate_.lock()) {
        // Unlike the path by scroll position, this tells the delegate even when the index has not
        // changed.
        delegate->columnPagingViewDidChangePageToIndex(*this, index);
    }
    if (pageControl_ && !pageControlUsed_) {
        pageControl_->setCurrentPage(static_cast<int>(index));
    }
}

void NRVColumnPagingScrollView::pageControlValueChanged() {
    // Set before the move starts and cleared when the scrolling animation ends at its target.
    pageControlUsed_ = true;
    setCurrentColumnIndex(static_cast<size_t>(std::max(0, pageControl_->currentPage())), true);
}

void NRVColumnPagingScrollView::scrollViewDidScroll(ScrollView&) {
    if (auto delegate = pagingDelegate_.lock()) {
        delegate->columnPagingViewDidScroll(*this);
    }
}

void NRVColumnPagingScrollView::scrollViewWillBeginDragging(ScrollView&) {
    if (auto delegate = pagingDelegate_.lock()) {
        delegate->columnPagingViewWillBeginDragging(*this);
    }
}

void NRVColumnPagingScrollView::scrollViewDidEndDecelerating(ScrollView&) {
    setCurrentColumnIndexForScrollPosition();
}

void NRVColumnPagingScrollView::scrollViewDidEndDragging(ScrollView&, bool willDecelerate) {
    // If the view still decelerates, the index is settled in scrollViewDidEndDecelerating instead.
    if (!willDecelerate) {
        setCurrentColumnIndexForScrollPosition();
    }
}

// An animation that ended short of its target (another move took over) changes nothing.
void NRVColumnPagingScrollView::scrollViewDidEndScrollingAnimation(ScrollView&) {
    if (!animationTargetIndex_ || *animationTargetIndex_ == columnIndexForScrollPosition()) {
        setCurrentColumnIndexForScrollPosition();
        // Cleared only after the index has been updated, so that update does not write back to the
        // control that caused the move.
        pageControlUsed_ = false;
    }
}

} // namespace payment
