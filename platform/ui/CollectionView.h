#pragma once

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class CollectionView;

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual long numberOfSectionsInCollectionView(CollectionView&) { return 1; }
    virtual long collectionViewNumberOfItemsInSection(CollectionView&, long section) = 0;
    virtual std::shared_ptr<CollectionViewCell>
    collectionViewCellForItemAtIndexPath(CollectionView&, IndexPath path) = 0;
};

class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;
    virtual void collectionViewDidSelectItemAtIndexPath(CollectionView&, IndexPath) {}
    virtual void collectionViewDidHighlightItemAtIndexPath(CollectionView&, IndexPath) {}
    virtual void collectionViewDidUnhighlightItemAtIndexPath(CollectionView&, IndexPath) {}
};

// A scrolling grid of reusable cells placed by a flow layout. Only items in sight have cells;
// cells that leave go to a pool per reuse identifier. A touch highlights the item under it, a
// tap (a touch that lifts without the content being dragged) selects it.
class CollectionView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;

    CollectionView(const Rect& frame, std::shared_ptr<FlowLayout> layout);
    ~CollectionView() override;

    FlowLayout& collectionViewLayout() { return *layout_; }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> ds);
    void setCollectionDelegate(std::weak_ptr<CollectionViewDelegate> d) {
        delegate_ = std::move(d);
    }
    // Hears the scroll events (the collection view keeps the scroll view's own delegate slot
    // to let the layout pick where a release comes to rest).
    void setScrollDelegate(ScrollViewDelegate* d) { scrollDelegate_ = d; }

    void registerCell(const std::string& identifier, CellFactory factory);
    // A pooled cell (after prepareForReuse) or a new one from the registered factory; null
    // when the identifier is not registered.
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier,
                                                            IndexPath path);

    void reloadData();
    long numberOfSections() const { return static_cast<long>(items_.size()); }
    long numberOfItemsInSection(long section) const;
    CollectionViewCell* cellForItemAtIndexPath(IndexPath path) const;
    std::vector<CollectionViewCell*> visibleCells() const;
    std::optional<IndexPath> indexPathForItemAtPoint(Point p) const;
    Rect frameForItem(IndexPath path) const { return layout_->frameForItem(path); }

    void layoutSubviews() override;
    void setBounds(const Rect& bounds) override;
    void touchesBegan(const Touch& t) override;
    void touchesEnded(const Touch& t) override;
    void touchesCancelled(const Touch& t) override;

private:
    class ScrollForwarder;

    void recycle(const IndexPath& path);
    void unhighlight();

    std::shared_ptr<FlowLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> delegate_;
    ScrollViewDelegate* scrollDelegate_ = nullptr;
    std::unique_ptr<ScrollForwarder> forwarder_;
    bool loaded_ = false;
    double preparedWidth_ = -1;
    std::vector<long> items_;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
    std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> pool_;
    std::map<std::string, CellFactory> factories_;
    std::optional<IndexPath> highlighted_;
};

} // namespace platform::ui
