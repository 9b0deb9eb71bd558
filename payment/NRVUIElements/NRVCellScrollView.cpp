/*
 * Keeps the loaded cells of a scrolling view and turns gestures into reports about cells. A tap or
 * long press is located in content coordinates, matched against the frames in visibleCells_ and
 * passed to the subclass's hook. Cells that leave the view go through pool into queuedCells_ and
 * come back out through dequeueReusableCellWithIdentifier. Scroll events go to a relay, which
 * forwards to a weakly held target.
 */
#include "payment/NRVUIElements/NRVCellScrollView.h"

#include "platform/ui/LongPressGesture.h"
#include "platform/ui/TapGesture.h"

namespace payment {

using namespace platform::ui;

namespace {

constexpr double labelPadding = 8;

} // namespace

NRVCellScrollView::NRVCellScrollView(const Rect& frame) : ScrollView(frame) {
    ScrollView::setDelegate(&relay_);
    tap_ = make<TapGesture>([this](GestureRecognizer& r) {
        if (r.state() != GestureState::Ended) {
            return;
        }
        if (auto path = indexPathAtPoint(r.locationIn(this))) {
            didTapCell(*path);
        }
    });
    tap_->setDelegate(this);
    longPress_ = make<LongPressGesture>([this](GestureRecognizer& r) {
        if (!reportsLongPress(r.state())) {
            return;
        }
        if (auto path = indexPathAtPoint(r.locationIn(this))) {
            didLongPressCell(*path);
        }
    });
    longPress_->setDelegate(this);
    // Without this a touch could be reported as both a tap and a long press.
    longPress_->requireToFail(tap_);
    addGestureRecognizer(tap_);
    addGestureRecognizer(longPress_);
}

NRVCellScrollView::~NRVCellScrollView() {
    // The base view and the recognizers hold plain pointers to this object's parts, and a
    // recognizer with another owner can outlive it.
    ScrollView::setDelegate(nullptr);
    tap_->setDelegate(nullptr);
    longPress_->setDelegate(nullptr);
}

double NRVCellScrollView::labelHeightFor(const std::optional<Font>& font) {
    // The sample has a descender and an accented capital, so the height leaves room for both.
    return font ? font->measureText("pÜ").height + labelPadding : 0;
}

// Touches only the pool and the superview; the caller takes the cell out of visibleCells_.
void NRVCellScrollView::pool(const std::shared_ptr<NRVGridCellView>& cell) {
    queuedCells_[cell->reuseIdentifier()].push_back(cell);
    cell->removeFromSuperview();
}

std::shared_ptr<NRVGridCellView>
NRVCellScrollView::dequeueReusableCellWithIdentifier(const std::string& id) {
    auto it = queuedCells_.find(id);
    if (it == queuedCells_.end() || it->second.empty()) {
        return nullptr;
    }
    // The cell pooled last is handed out first and leaves the pool, so it cannot be given out
    // twice.
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

NRVGridCellView* NRVCellScrollView::cellAtIndexPath(IndexPath path) const {
    auto it = visibleCells_.find(path);
    return it == visibleCells_.end() ? nullptr : it->second.get();
}

std::vector<NRVGridCellView*> NRVCellScrollView::visibleCells() const {
    std::vector<NRVGridCellView*> out;
    for (auto& [path, cell] : visibleCells_) {
        out.push_back(cell.get());
    }
    return out;
}

std::optional<IndexPath> NRVCellScrollView::indexPathAtPoint(Point p) const {
    // Only loaded cells are searched, so a point over a gap yields nothing.
    for (auto& [path, cell] : visibleCells_) {
        if (cell->frame().contains(p)) {
            return path;
        }
    }
    return std::nullopt;
}

} // namespace payment
