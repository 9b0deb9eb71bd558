/*
 * Fills the sliding panel of the base sheet with a grid of items and a cancel button, acting as
 * the grid's data source and delegate itself. The base decides when to lay out and slides the
 * panel; this class steers it by overriding layoutContainer and sizeThatFits. The items are shared
 * with whoever built them, so a change to an item is seen on both sides.
 */
#pragma once

#include "payment/NRVUIElements/NRVActionSheetItem.h"
#include "payment/NRVUIElements/NRVActionSheetViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Font.h"

#include <memory>
#include <optional>
#include <vector>

namespace payment {

// The action sheet with a grid of actions over a Cancel button. A chosen action runs once the
// sheet has gone.
class NRVActionSheetCollectionViewController : public NRVActionSheetViewController,
                                               public platform::ui::CollectionViewDataSource,
                                               public platform::ui::CollectionViewDelegate {
public:
    static constexpr const char* cellIdentifier = "NRVActionSheetCollectionViewCellReuseIdentifier";
    static constexpr double cancelHeight = 44;
    // 60 is also the side of a tile's picture. A tile just that tall has 60 - 60 - 7 = -7 points
    // left for its title, which the cell clamps to 0, so the picture shows alone.
    static constexpr double minimumGridHeight = 60;

    // Refers to the live list; copy it to keep the old items across setItems.
    const std::vector<std::shared_ptr<NRVActionSheetItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<NRVActionSheetItem>> items);

    std::optional<platform::ui::Font> fontForActionLabels;
    std::optional<platform::ui::Color> textColorForActionLabels;
    // Read once, when the view loads.
    std::optional<platform::ui::Font> fontForCancelButton;
    std::optional<platform::ui::Color> textColorForCancelButton;
    double cornerRadius = 9;

    // Borrowed pointer, null until the grid has been created; the controller keeps ownership.
    platform::ui::CollectionView* collectionView() const { return collectionView_.get(); }
    platform::ui::Button* buttonCancel() const { return buttonCancel_.get(); }
    const platform::ui::Image::Ptr& originalImage() const { return originalImage_; }

    void viewDidLoad() override;
    // The base's viewDidLoad already reaches this through applyVisibilityState, so views created
    // after that base call are still null on the first run.
    void layoutContainer() override;
    // The base's layoutContainer takes the answer as the panel's width and height, and derives
    // from the height how far the panel rises.
    platform::ui::Size sizeThatFits(platform::ui::Size size) override;

    // With a single section, the position within it is enough to pick an item, which is why itemAt
    // takes one index.
    long numberOfSectionsInCollectionView(platform::ui::CollectionView&) override { return 1; }
    long collectionViewNumberOfItemsInSection(platform::ui::CollectionView&, long) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView& view,
                                         platform::ui::IndexPath path) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView&,
                                                platform::ui::IndexPath path) override;
    void collectionViewDidHighlightItemAtIndexPath(platform::ui::CollectionView&,
                                                   platform::ui::IndexPath path) override;
    void collectionViewDidUnhighlightItemAtIndexPath(platform::ui::CollectionView&,
                                                     platform::ui::IndexPath path) override;

    // The highlighted look of a tile in sight.
    void setSelected(bool selected, platform::ui::IndexPath path);
    // The picture 0.9 EV darker; null for null.
    static platform::ui::Image::Ptr
    highlightedImageFromImage(const platform::ui::Image::Ptr& image);

private:
    std::shared_ptr<NRVActionSheetItem> itemAt(long index) const;

    std::vector<std::shared_ptr<NRVActionSheetItem>> items_;
    std::shared_ptr<platform::ui::CollectionView> collectionView_;
    std::shared_ptr<platform::ui::Button> buttonCancel_;
    platform::ui::Image::Ptr originalImage_;
};

} // namespace payment
