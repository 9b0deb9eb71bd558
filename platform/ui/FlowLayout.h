#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/IndexPath.h"

#include <functional>
#include <vector>

namespace platform::ui {

enum class ScrollDirection { Vertical, Horizontal };

// Places the items of a vertically scrolling collection view in lines: each section starts a
// new line below its top inset, items run left to right and wrap when the next one would not
// fit; the spare width of a full line is spread between its items. Scrolling horizontally,
// each section is one row after its left inset, its items the minimum line spacing apart.
class FlowLayout {
public:
    using SizeForItem = std::function<Size(IndexPath)>;

    virtual ~FlowLayout() = default;

    Size itemSize() const { return itemSize_; }
    void setItemSize(Size s) { itemSize_ = s; }
    // When set, asked for each item's size instead of itemSize.
    void setSizeForItem(SizeForItem f) { sizeForItem_ = std::move(f); }
    double minimumInteritemSpacing() const { return interitem_; }
    void setMinimumInteritemSpacing(double s) { interitem_ = s; }
    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double s) { lineSpacing_ = s; }
    const EdgeInsets& sectionInset() const { return sectionInset_; }
    void setSectionInset(const EdgeInsets& e) { sectionInset_ = e; }

    // Computes every item's frame for `width` and the item counts of the sections.
    void prepare(double width, const std::vector<long>& itemsPerSection);
    Size contentSize() const { return contentSize_; }
    // Frames of the last prepare, by section then item.
    const std::vector<std::vector<Rect>>& frames() const { return frames_; }
    Rect frameForItem(IndexPath path) const;

    // Where a scroll released at `velocity` comes to rest; subclasses may snap it.
    virtual Point targetContentOffset(Point proposed, Point velocity) const;

    ScrollDirection scrollDirection() const { return direction_; }
    void setScrollDirection(ScrollDirection d) { direction_ = d; }
    // The collection view whose items the layout places, set by that view; none before.
    const class CollectionView* collectionView() const { return collectionView_; }
    void setCollectionView(const class CollectionView* view) { collectionView_ = view; }

private:
    void prepareRow(const std::vector<long>& itemsPerSection);

    Size sizeOf(IndexPath path) const;
    void placeLine(std::vector<Rect>& line, double top, double width) const;

    Size itemSize_{50, 50};
    SizeForItem sizeForItem_;
    double interitem_ = 10;
    double lineSpacing_ = 10;
    EdgeInsets sectionInset_;
    ScrollDirection direction_ = ScrollDirection::Vertical;
    const class CollectionView* collectionView_ = nullptr;
    std::vector<std::vector<Rect>> frames_;
    Size contentSize_;
};

} // namespace platform::ui
