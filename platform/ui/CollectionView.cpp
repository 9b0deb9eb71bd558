/*
 * Shows a grid of cells of which only those in sight exist as views. reloadData asks the data
 * source for the counts and has the layout compute the frames; layoutSubviews then recycles cells
 * that left the bounds and requests those that came in. Recycled cells wait in a pool by
 * identifier until dequeueReusableCell hands them out again. Touches highlight the item under the
 * finger and select it on release, unless a drag came between.
 */
#include "platform/ui/CollectionView.h"

#include "platform/foundation/Log.h"

#include <algorithm>

namespace platform::ui {

// Takes the scroll view's single delegate place, so that the collection view can react to
// scrolling itself, and passes each event on to the scroll delegate set from outside.
class CollectionView::ScrollForwarder : public ScrollViewDelegate {
public:
    explicit ScrollForwarder(CollectionView& owner) : owner_(owner) {}

    void scrollViewDidScroll(ScrollView& s) override {
        if (auto* d = owner_.scrollDelegate_) {
            d->scrollViewDidScroll(s);
        }
    }
    void scrollViewWillBeginDragging(ScrollView& s) override {
        // A touch that turns into a drag is no longer a tap; clearing the highlight also keeps
        // touchesEnded from selecting.
        owner_.unhighlight();
        if (auto* d = owner_.scrollDelegate_) {
            d->scrollViewWillBeginDragging(s);
        }
    }
    void scrollViewWillEndDragging(ScrollView& s, Point velocity, Point& target) override {
        // The layout adjusts the resting point first, so the outer delegate sees the adjusted
        // target and has the last word on it.
        target = owner_.layout_->targetContentOffset(target, velocity);
        if (auto* d = owner_.scrollDelegate_) {
            d->scrollViewWillEndDragging(s, velocity, target);
        }
    }
    void scrollViewDidEndDragging(ScrollView& s, bool decelerate) override {
        if (auto* d = owner_.scrollDelegate_) {
            d->scrollViewDidEndDragging(s, decelerate);
        }
    }
    void scrollViewWillBeginDecelerating(ScrollView& s) override {
        if (auto* d = owner_.scrollDelegate_) {
            d->scrollViewWillBeginDecelerating(s);
        }
    }
    void scrollViewDidEndDecelerating(ScrollView& s) override {
        if (auto* d = owner_.scrollDelegate_) {
            d->scrollViewDidEndDecelerating(s);
        }
    }
    void scrollViewDidEndScrollingAnimation(ScrollView& s) override {
        if (auto* d = owner_.scrollDelegate_) {
            d->scrollViewDidEndScrollingAnimation(s);
        }
    }

private:
    CollectionView& owner_;
};

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<FlowLayout> layout)
    : ScrollView(frame), layout_(layout ? std::move(layout) : std::make_shared<FlowLayout>()),
      forwarder_(std::make_unique<ScrollForwarder>(*this)) {
    layout_->setCollectionView(this);
    setDelegate(forwarder_.get());
    setAlwaysBounceVertical(true);
}

CollectionView::~CollectionView() {
    // The layout is shared and may outlive this view, so its pointer back has to be cleared.
    layout_->setCollectionView(nullptr);
    // forwarder_ is destroyed before the ScrollView base, which must not be left pointing to it.
    setDelegate(nullptr);
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> ds) {
    dataSource_ = std::move(ds);
    // Only marks the data as stale; the next layout pass does the loading.
    loaded_ = false;
    setNeedsLayout();
}

void CollectionView::registerCell(const std::string& identifier, CellFactory factory) {
    factories_[identifier] = std::move(factory);
}

std::shared_ptr<CollectionViewCell>
CollectionView::dequeueReusableCell(const std::string& identifier, IndexPath) {
    auto& pool = pool_[identifier];
    if (!pool.empty()) {
        auto cell = pool.back();
        pool.pop_back();
        // Only cells from the pool get this call; one fresh from its factory has nothing to reset.
        cell->prepareForReuse();
        return cell;
    }
    auto it = factories_.find(identifier);
    if (it == factories_.end() || !it->second) {
        log("CollectionView: no cell is registered for the identifier " + identifier);
        return nullptr;
    }
    auto cell = it->second();
    if (cell) {
        // recycle files the cell under this identifier, so it comes back to the pool it is asked
        // for from.
        cell->reuseIdentifier_ = identifier;
    }
    return cell;
}

long CollectionView::numberOfItemsInSection(long section) const {
    if (section < 0 || section >= numberOfSections()) {
        return 0;
    }
    return items_[static_cast<size_t>(section)];
}

void CollectionView::recycle(const IndexPath& path) {
    auto it = visible_.find(path);
    if (it == visible_.end()) {
        return;
    }
    // Holds the cell while it is in neither visible_ nor the pool. path may refer to the key
    // inside visible_, as it does from reloadData, so it must not be read after the erase.
    auto cell = it->second;
    visible_.erase(it);
    cell->setHighlighted(false);
    cell->removeFromSuperview();
    pool_[cell->reuseIdentifier()].push_back(cell);
}

void CollectionView::reloadData() {
    unhighlight();
    while (!visible_.empty()) {
        recycle(visible_.begin()->first);
    }
    // The counts are kept until the next reload. With no data source left the list stays empty,
    // and so does the view.
    items_.clear();
    if (auto ds = dataSource_.lock()) {
        long sections = std::max(0L, ds->numberOfSectionsInCollectionView(*this));
        for (long s = 0; s < sections; ++s) {
            items_.push_back(std::max(0L, ds->collectionViewNumberOfItemsInSection(*this, s)));
        }
    }
    layout_->prepare(bounds().width(), items_);
    preparedWidth_ = bounds().width();
    setContentSize(layout_->contentSize());
    // Set before the layout request, so that the next pass places cells instead of loading again.
    loaded_ = true;
    setNeedsLayout();
}

void CollectionView::setBounds(const Rect& bounds) {
    // Compared before the base class stores the new bounds. Scrolling from y 0 to 100 at a width
    // of 320 is no resize and keeps the cells; a change of width makes the layout compute its
    // frames anew.
    bool resized = bounds.width() != this->bounds().width();
    ScrollView::setBounds(bounds);
    if (resized && loaded_) {
        loaded_ = false;
        setNeedsLayout();
    }
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    if (!loaded_) {
        reloadData();
    }
    Rect seen = bounds();
    // Collected first, because recycle erases from the map being walked here.
    std::vector<IndexPath> gone;
    for (auto& [path, cell] : visible_) {
        if (layout_->frameForItem(path).intersection(seen).isEmpty()) {
            gone.push_back(path);
        }
    }
    // Done before new cells are requested, so that those can reuse the ones just released.
    for (auto& p : gone) {
        recycle(p);
    }
    auto ds = dataSource_.lock();
    const auto& frames = layout_->frames();
    for (size_t s = 0; ds && s < frames.size(); ++s) {
        for (size_t i = 0; i < frames[s].size(); ++i) {
            const Rect& f = frames[s][i];
            if (f.intersection(seen).isEmpty()) {
                continue;
            }
            IndexPath path = IndexPath::forRow(static_cast<long>(i), static_cast<long>(s));
            auto it = visible_.find(path);
            if (it == visible_.end()) {
                auto cell = ds->collectionViewCellForItemAtIndexPath(*this, path);
                if (!cell) {
                    // The item stays empty for now and is asked for again in the next pass.
                    continue;
                }
                it = visible_.emplace(path, cell).first;
                // Index 0 puts the cell behind the subviews already there.
                insertSubview(cell, 0);
            }
            // Set for cells already on show too, as a new layout may have moved them.
            it->second->setFrame(f);
        }
    }
}

CollectionViewCell* CollectionView::cellForItemAtIndexPath(IndexPath path) const {
    auto it = visible_.find(path);
    return it == visible_.end() ? nullptr : it->second.get();
}

std::vector<CollectionViewCell*> CollectionView::visibleCells() const {
    std::vector<CollectionViewCell*> out;
    for (auto& [path, cell] : visible_) {
        out.push_back(cell.get());
    }
    return out;
}

// Knows only items that have a cell on show; p is in the same coordinates as the cells' frames.
std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point p) const {
    for (auto& [path, cell] : visible_) {
        if (cell->frame().contains(p)) {
            return path;
        }
    }
    return std::nullopt;
}

void CollectionView::touchesBegan(const Touch& t) {
    unhighlight();
    auto path = indexPathForItemAtPoint(convertFromWindow(t.windowLocation));
    if (!path) {
        return;
    }
    highlighted_ = path;
    if (auto* cell = cellForItemAtIndexPath(*path)) {
        cell->setHighlighted(true);
    }
    if (auto d = delegate_.lock()) {
        d->collectionViewDidHighlightItemAtIndexPath(*this, *path);
    }
}

void CollectionView::touchesEnded(const Touch& t) {
    // Copied before unhighlight, which resets highlighted_.
    auto path = highlighted_;
    unhighlight();
    if (!path || isDragging() ||
        indexPathForItemAtPoint(convertFromWindow(t.windowLocation)) != path) {
        return;
    }
    // The delegate may drop the last reference to this view while it handles the selection.
    auto keep = shared_from_this();
    if (auto d = delegate_.lock()) {
        d->collectionViewDidSelectItemAtIndexPath(*this, *path);
    }
}

void CollectionView::touchesCancelled(const Touch&) {
    unhighlight();
}

void CollectionView::unhighlight() {
    if (!highlighted_) {
        return;
    }
    auto path = *highlighted_;
    // Reset before the delegate is told, so that a reloadData from within that call finds nothing
    // to unhighlight and doesn't report the item twice.
    highlighted_.reset();
    if (auto* cell = cellForItemAtIndexPath(path)) {
        cell->setHighlighted(false);
    }
    if (auto d = delegate_.lock()) {
        d->collectionViewDidUnhighlightItemAtIndexPath(*this, path);
    }
}

} // namespace platform::ui
