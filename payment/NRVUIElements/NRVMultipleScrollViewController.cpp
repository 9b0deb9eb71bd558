/*
 * Builds one paging view per row, each inside a container that is stacked by
 * viewDidLayoutSubviews, and keeps the rows on one column. reloadViews creates the rows with empty
 * frames, and the next layout gives them their sizes. When a row scrolls, its callback moves the
 * others in proportion. Those moves trigger callbacks of their own, so the allowsSynchronisation_
 * flag is lowered around code that moves rows itself. The two row vectors are parallel: the same
 * index names a row and its container.
 */
#include "payment/NRVUIElements/NRVMultipleScrollViewController.h"

#include "platform/foundation/Log.h"

#include <cassert>
#include <string>

namespace payment {

using platform::ui::EdgeInsets;
using platform::ui::GestureRecognizer;
using platform::ui::GestureState;
using platform::ui::PageControl;
using platform::ui::Rect;
using platform::ui::TapGesture;
using platform::ui::Touch;
using platform::ui::View;

namespace {

// The log line is written in every build, but the assert disappears under NDEBUG; the callers then
// go on to return zero columns or no view.
void subclassMustImplement(const std::string& method) {
    platform::log("Subclasses should implement this method and NOT call super: " + method);
    assert(!"Subclasses should implement this method and NOT call super");
}

} // namespace

NRVMultipleScrollViewController::~NRVMultipleScrollViewController() {
    // The recognizer is shared and can outlive the controller, so its delegate pointer back here
    // must be cleared.
    if (tap_) {
        tap_->setDelegate(nullptr);
    }
}

void NRVMultipleScrollViewController::viewDidLoad() {
    // An empty size makes the first real layout count as a size change.
    lastLayoutedViewBounds_ = {};
    ViewController::viewDidLoad();
    auto pc = platform::ui::make<PageControl>(Rect{});
    pc->setHidesForSinglePage(true);
    // Only a weak reference is kept, as the view hierarchy owns the control; each use must lock it
    // and allow for null.
    pageControl_ = pc;
    view().addSubview(pc);
    // The controller owns the gesture and the gesture owns this closure, so a strong capture would
    // form a cycle and neither would be freed.
    std::weak_ptr<ViewController> weak = weak_from_this();
    tap_ = std::make_shared<TapGesture>([weak](GestureRecognizer& r) {
        if (auto self = std::static_pointer_cast<NRVMultipleScrollViewController>(weak.lock())) {
            self->singleTap(r);
        }
    });
    tap_->setDelegate(this);
    view().addGestureRecognizer(tap_);
    reloadViews();
}

std::shared_ptr<NRVColumnPagingScrollView>
NRVMultipleScrollViewController::newColumnPagingScrollView() {
    auto sv = platform::ui::make<NRVColumnPagingScrollView>();
    sv->setFrame({});
    sv->setPreloadMargin(1);
    sv->setClipsToBounds(false);
    sv->setAlwaysBounceHorizontal(false);
    return sv;
}

void NRVMultipleScrollViewController::setHeaderView(View::Ptr header) {
    // Setting the same header again must not remove it and add it back.
    if (header == headerView_) {
        return;
    }
    if (headerView_) {
        headerView_->removeFromSuperview();
    }
    headerView_ = std::move(header);
    if (headerView_) {
        view().addSubview(headerView_);
    }
}

void NRVMultipleScrollViewController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    double width = view().bounds().width();
    double y = topLayoutInset_NRV();
    if (headerView_) {
        // The header keeps the height it came with; only its position and width are set here.
        double h = headerView_->frame().height();
        headerView_->setFrame({0, y, width, h});
        y += h;
    }
    auto ds = dataSource_.lock();
    bool sameSize = view().bounds().size == lastLayoutedViewBounds_.size;
    // Read before the rows are resized, since a new frame can change the scroll position from
    // which the column follows.
    size_t column = scrollViews_.empty() ? 0 : scrollViews_.back()->currentColumnIndex();
    // Framing a row can make it scroll, and passing that on would move the others while some still
    // have their old width.
    allowsSynchronisation_ = false;
    for (size_t i = 0; i < scrollViews_.size(); ++i) {
        double h = ds ? ds->mutlipleScrollViewControllerHeightForRowAtIndex(*this, i) : 0;
        double margin =
            ds ? ds->mutlipleScrollViewControllerHorizontalMarginForRowAtIndex(*this, i).value_or(0)
               : 0;
        std::optional<EdgeInsets> insets;
        if (ds) {
            insets = ds->mutlipleScrollViewControllerPageInsetsForRowAtIndex(*this, i);
        }
        auto& container = scrollViewContainers_[i];
        auto& row = scrollViews_[i];
        container->setFrame({0, y, width, h});
        // With a width of 320 and a margin of 20, the row starts at 20 and is 280 wide.
        row->setFrame({margin, 0, width - 2 * margin, h});
        if (insets) {
            row->setColumnInset(*insets);
        }
        // A row takes a new size at once, keeping its column, as it is framed.
        row->layoutIfNeeded();
        y += h;
    }
    // Layouts at an unchanged size skip this, so they do not disturb a swipe in progress.
    if (!sameSize) {
        scrollToColumnAtIndex(column, false);
    }
    // The flag starts false, so rows begin to follow each other only after the first layout.
    allowsSynchronisation_ = true;
    lastLayoutedViewBounds_ = view().bounds();
    double bottom =
        scrollViewContainers_.empty() ? 0 : scrollViewContainers_.back()->frame().maxY();
    if (auto pc = pageControl_.lock()) {
        pc->setFrame({0, bottom - pageControlHeight, width, pageControlHeight});
    }
}

void NRVMultipleScrollViewController::reloadData() {
    for (auto& row : scrollViews_) {
        row->reloadData();
    }
}

void NRVMultipleScrollViewController::removeViews() {
    for (auto& container : scrollViewContainers_) {
        container->removeFromSuperview();
    }
    scrollViewContainers_.clear();
    scrollViews_.clear();
}

void NRVMultipleScrollViewController::reloadViews() {
    // Nothing is lost by returning early: viewDidLoad calls this method again once the view
    // exists.
    if (!isViewLoaded()) {
        return;
    }
    removeViews();
    auto ds = dataSource_.lock();
    size_t rows = ds ? ds->numberOfRowsInMutlipleScrollViewController(*this) : 0;
    // Null when no shared_ptr owns the controller; the rows then get no paging delegate and do not
    // synchronise.
    auto self = std::static_pointer_cast<NRVMultipleScrollViewController>(weak_from_this().lock());
    for (size_t i = 0; i < rows; ++i) {
        auto container = platform::ui::make<NRVScrollViewTouchextensionView>();
        container->setFrame({});
        auto row = newColumnPagingScrollView();
        if (self) {
            row->setPagingDelegate(
                std::static_pointer_cast<NRVColumnPagingScrollViewDelegate>(self));
        }
        // ds cannot be null here, because without a data source the row count is zero and the loop
        // does not run.
        row->setDataSource(
            ds->mutlipleScrollViewControllerDatasourceForColumnPagingScrollViewAtIndex(*this, i));
        container->setScrollView(row);
        container->addSubview(row);
        scrollViewContainers_.push_back(container);
        scrollViews_.push_back(row);
    }
    for (auto& container : scrollViewContainers_) {
        view().addSubview(container);
    }
    // The containers were added after the page control and would cover it, so it is raised again.
    auto pc = pageControl_.lock();
    if (pc) {
        view().bringSubviewToFront(pc.get());
    }
    if (!scrollViews_.empty()) {
        scrollViews_.front()->setPageControl(pc);
    }
    reloadData();
}

std::shared_ptr<NRVColumnPagingScrollView>
NRVMultipleScrollViewController::columnPagingScrollViewAtIndex(size_t index) const {
    return index < scrollViews_.size() ? scrollViews_[index] : nullptr;
}

std::optional<size_t> NRVMultipleScrollViewController::indexForColumnPagingScrollView(
    const NRVColumnPagingScrollView& v) const {
    for (size_t i = 0; i < scrollViews_.size(); ++i) {
        if (scrollViews_[i].get() == &v) {
            return i;
        }
    }
    return std::nullopt;
}

void NRVMultipleScrollViewController::scrollToColumnAtIndex(size_t column, bool animated) {
    // The old value is restored instead of plain true because viewDidLayoutSubviews also calls
    // this with the flag already lowered.
    bool allowed = allowsSynchronisation_;
    allowsSynchronisation_ = false;
    // Loops over a copy, so a callback that rebuilds the rows cannot invalidate the iteration.
    for (auto& row : std::vector(scrollViews_)) {
        row->setCurrentColumnIndex(column, animated);
    }
    allowsSynchronisation_ = allowed;
}

std::vector<std::shared_ptr<NRVColumnPagingScrollView>>
NRVMultipleScrollViewController::otherScrollViewsTo(const NRVColumnPagingScrollView& v) const {
    std::vector<std::shared_ptr<NRVColumnPagingScrollView>> others;
    for (auto& row : scrollViews_) {
        if (row.get() != &v) {
            others.push_back(row);
        }
    }
    return others;
}

bool NRVMultipleScrollViewController::shouldReceiveTouch(GestureRecognizer& r, const Touch& touch) {
    if (&r != tap_.get()) {
        return true;
    }
    double x = touch.locationIn(&view()).x;
    // The limits themselves are outside the zones: at a width of 320, x = 49 and x = 271 are
    // taken, 50 and 270 are not.
    return x < edgeTapZone || x > view().frame().width() - edgeTapZone;
}

// Steps the bottom row; the others follow it through synchronisation. Stepping back from the
// first column stays there, unless the columns repeat endlessly: then it goes to the last.
void NRVMultipleScrollViewController::singleTap(GestureRecognizer& r) {
    if (r.state() != GestureState::Ended || scrollViews_.empty()) {
        return;
    }
    double x = r.locationIn(&view()).x;
    auto& bottom = scrollViews_.back();
    size_t column = bottom->currentColumnIndex();
    // shouldReceiveTouch has already turned away touches in the middle, so anything not in the
    // left zone counts as the right one.
    if (x >= edgeTapZone) {
        bottom->setCurrentColumnIndex(column + 1, true);
    } else if (column > 0) {
        bottom->setCurrentColumnIndex(column - 1, true);
    } else if (bottom->infiniteScrolling()) {
        bottom->setCurrentColumnIndex(bottom->numberOfColumns() - 1, true);
    }
}

size_t
NRVMultipleScrollViewController::numberOfColumnsInColumPagingView(NRVColumnPagingScrollView&) {
    subclassMustImplement("NRVMultipleScrollViewController::numberOfColumnsInColumPagingView");
    return 0;
}

View::Ptr NRVMultipleScrollViewController::columnPagingView(NRVColumnPagingScrollView&, size_t) {
    subclassMustImplement("NRVMultipleScrollViewController::columnPagingView");
    return nullptr;
}

void NRVMultipleScrollViewController::columnPagingViewDidChangePageToIndex(
    NRVColumnPagingScrollView&, size_t index) {
    if (auto pc = pageControl_.lock()) {
        pc->setCurrentPage(static_cast<int>(index));
    }
}

// Rows of different page widths stay on the same fractional column.
void NRVMultipleScrollViewController::columnPagingViewDidScroll(NRVColumnPagingScrollView& s) {
    double width = s.contentSize().width;
    if (!allowsSynchronisation_ || width == 0) {
        return;
    }
    // Moving another row calls this method again for that row; the lowered flag ends that call at
    // once instead of letting rows push each other endlessly.
    allowsSynchronisation_ = false;
    for (auto& other : otherScrollViewsTo(s)) {
        // If this row's content is 800 wide and the other's 400, the ratio is 0.5 and an offset of
        // 400 here becomes 200 there.
        auto ratio = static_cast<float>(other->contentSize().width / width);
        // A zero ratio means the other row has no content width yet, so it is left alone.
        if (ratio != 0) {
            other->setContentOffset({ratio * s.contentOffset().x, 0});
            other->setCurrentColumnIndexForScrollPosition();
        }
    }
    allowsSynchronisation_ = true;
}

} // namespace payment
