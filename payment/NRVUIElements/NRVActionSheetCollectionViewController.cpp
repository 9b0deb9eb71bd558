/*
 * Shows the sheet's items as a grid of pictures with labels above a cancel button, inside the
 * container of the base sheet. viewDidLoad() builds both and makes the controller the grid's data
 * source and delegate; from then on the grid's callbacks read items_ by row. A tap dismisses the
 * sheet and hands the item's action to the dismissal. Highlighting restyles a cell in
 * setSelected(), and unhighlighting puts back what the cell was given when it was filled.
 */
#include "payment/NRVUIElements/NRVActionSheetCollectionViewController.h"

#include "payment/NRVUIElements/NRVActionSheetViewControllerCell.h"
#include "payment/NRVUIElements/NRVColorMixing.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/ImageExposure.h"

#include <algorithm>

namespace payment {

using namespace platform::ui;

namespace {

constexpr double highlightExposure = -0.9;
constexpr double highlightDarkening = 0.4;

} // namespace

void NRVActionSheetCollectionViewController::setItems(
    std::vector<std::shared_ptr<NRVActionSheetItem>> items) {
    items_ = std::move(items);
    // Before the view is loaded there is no grid; the items are just kept, and the grid asks for
    // them once it exists.
    if (collectionView_) {
        collectionView_->reloadData();
        layoutContainer();
    }
}

// Answers null for a row outside the list, so a path from before a shorter setItems() reads
// nothing out of range; the callers test for null.
std::shared_ptr<NRVActionSheetItem> NRVActionSheetCollectionViewController::itemAt(long i) const {
    return i >= 0 && static_cast<size_t>(i) < items_.size() ? items_[static_cast<size_t>(i)]
                                                            : nullptr;
}

void NRVActionSheetCollectionViewController::viewDidLoad() {
    NRVActionSheetViewController::viewDidLoad();
    auto layout = std::make_shared<FlowLayout>();
    // At a width of 320 the insets leave 290, which holds four cells (4 * 70 + 3 * 2 = 286); a
    // fifth would need 358.
    layout->setItemSize({70, 110});
    layout->setMinimumInteritemSpacing(2);
    layout->setMinimumLineSpacing(2);
    layout->setSectionInset({15, 15, 15, 15});
    // The size is provisional; layoutContainer() at the end of this method sets the real frame.
    collectionView_ = make<CollectionView>(Rect{0, 0, 320, 320}, layout);
    collectionView_->registerCell(cellIdentifier,
                                  [] { return make<NRVActionSheetViewControllerCell>(); });
    // shared_from_this() needs the controller to be owned by a shared_ptr before its view loads.
    auto self =
        std::dynamic_pointer_cast<NRVActionSheetCollectionViewController>(shared_from_this());
    collectionView_->setDataSource(self);
    collectionView_->setCollectionDelegate(self);
    collectionView_->setBackgroundColor(Color::clear());
    // The container is used without a null test, so it must exist by now.
    containerView()->addSubview(collectionView_);

    buttonCancel_ = make<Button>(ButtonType::System);
    std::string cancel = platform::Bundle::mainBundle().localizedString("Cancel");
    buttonCancel_->setTitle(cancel.empty() ? "Cancel" : cancel);
    // The button's colour and font are applied while the view loads, so they have to be set before
    // that.
    if (textColorForCancelButton) {
        buttonCancel_->setTitleColor(*textColorForCancelButton);
    }
    if (fontForCancelButton) {
        buttonCancel_->titleLabel().setFont(*fontForCancelButton);
    }
    // The controller keeps the button, so a strong pointer in the button's action would form a
    // cycle and neither would be freed.
    std::weak_ptr<ViewController> weak = self;
    buttonCancel_->addAction(ControlEvent::TouchUpInside, [weak](Control&) {
        if (auto s = std::dynamic_pointer_cast<NRVActionSheetViewController>(weak.lock())) {
            s->dismissFromSender();
        }
    });
    containerView()->addSubview(buttonCancel_);
    layoutContainer();
}

void NRVActionSheetCollectionViewController::layoutContainer() {
    NRVActionSheetViewController::layoutContainer();
    View* panel = containerView();
    if (!panel || !collectionView_) {
        return;
    }
    Rect b = panel->bounds();
    // The button takes the bottom strip and the grid the rest; in a container lower than the
    // button the grid's height stops at 0.
    collectionView_->setFrame({0, 0, b.width(), std::max(0.0, b.height() - cancelHeight)});
    buttonCancel_->setFrame({0, b.height() - cancelHeight, b.width(), cancelHeight});
}

Size NRVActionSheetCollectionViewController::sizeThatFits(Size size) {
    if (!collectionView_) {
        return {size.width, minimumGridHeight + cancelHeight};
    }
    Rect grid = collectionView_->frame();
    // The width comes first because it decides how many cells fit in a row, and so the content
    // height. The layout pass then brings contentSize() up to date before it is read.
    collectionView_->setFrame({grid.origin, {size.width, grid.height()}});
    collectionView_->layoutIfNeeded();
    double content = collectionView_->contentSize().height;
    // Five items at a width of 320 make two rows: 15 + 110 + 2 + 110 + 15 = 252 of content. Fewer
    // rows never take the grid below minimumGridHeight, and the offered height is ignored.
    return {size.width, std::max(content, minimumGridHeight) + cancelHeight};
}

long NRVActionSheetCollectionViewController::collectionViewNumberOfItemsInSection(CollectionView&,
                                                                                  long) {
    return static_cast<long>(items_.size());
}

std::shared_ptr<CollectionViewCell>
NRVActionSheetCollectionViewController::collectionViewCellForItemAtIndexPath(CollectionView& view,
                                                                             IndexPath path) {
    auto cell = std::dynamic_pointer_cast<NRVActionSheetViewControllerCell>(
        view.dequeueReusableCell(cellIdentifier, path));
    auto item = itemAt(path.row);
    if (!cell || !item) {
        return cell;
    }
    Label& label = cell->label();
    // Cells are reused, so each property is set even when there is no value for it; otherwise a
    // cell would keep the look of the item it showed before. A fresh Label supplies the defaults.
    label.setFont(fontForActionLabels.value_or(Label().font()));
    label.setTextColor(textColorForActionLabels.value_or(Label().textColor()));
    label.setTextAlignment(TextAlignment::Center);
    label.setText(item->title.value_or(""));
    ImageView& image = cell->imageView();
    image.setImage(item->image);
    image.setBackgroundColor(Color::clear());
    image.layer().setCornerRadius(cornerRadius);
    Color border = item->borderColor.value_or(Color::clear());
    image.layer().setBorderColor(border);
    // Only template pictures take the tint, as they are shapes to be coloured.
    image.setTintColor(item->image && item->image->isTemplate() ? std::optional<Color>(border)
                                                                : std::nullopt);
    image.setContentMode(item->contentMode);
    cell->setNeedsLayout();
    return cell;
}

void NRVActionSheetCollectionViewController::collectionViewDidSelectItemAtIndexPath(
    CollectionView&, IndexPath path) {
    auto item = itemAt(path.row);
    // The action captures the item, not its row, so a setItems() call during the dismissal cannot
    // change which item fires.
    dismissAnimated(true, [item] {
        if (item) {
            item->fire();
        }
    });
}

void NRVActionSheetCollectionViewController::collectionViewDidHighlightItemAtIndexPath(
    CollectionView&, IndexPath path) {
    setSelected(true, path);
}

void NRVActionSheetCollectionViewController::collectionViewDidUnhighlightItemAtIndexPath(
    CollectionView&, IndexPath path) {
    setSelected(false, path);
}

void NRVActionSheetCollectionViewController::setSelected(bool selected, IndexPath path) {
    auto* cell = collectionView_ ? dynamic_cast<NRVActionSheetViewControllerCell*>(
                                       collectionView_->cellForItemAtIndexPath(path))
                                 : nullptr;
    if (!cell) {
        return;
    }
    Color labelColor = textColorForActionLabels.value_or(Label().textColor());
    cell->label().setTextColor(selected ? mixedBy(labelColor, highlightDarkening, Color::black())
                                        : labelColor);
    ImageView& image = cell->imageView();
    auto item = itemAt(path.row);
    // A template picture with a border colour is inverted while pressed: the tint fills the
    // background and the shape turns white. The other branch restores the clear background and the
    // border colour that filling the cell had set.
    if (image.image() && image.image()->isTemplate() && item && item->borderColor) {
        if (selected) {
            Color fill = image.tintColor().value_or(*item->borderColor);
            image.setBackgroundColor(fill);
            image.layer().setBorderColor(fill);
            image.setTintColor(Color::whiteColor());
        } else {
            image.setBackgroundColor(Color::clear());
            image.layer().setBorderColor(*item->borderColor);
            image.setTintColor(*item->borderColor);
        }
        return;
    }
    if (selected) {
        // There is one slot for the normal picture, so restoring relies on a cell being
        // unhighlighted before the next one is highlighted.
        originalImage_ = image.image();
        image.setImage(highlightedImageFromImage(originalImage_));
    } else if (originalImage_) {
        image.setImage(originalImage_);
    }
}

// Null gives null, so pressing a cell without a picture leaves it without one.
Image::Ptr
NRVActionSheetCollectionViewController::highlightedImageFromImage(const Image::Ptr& image) {
    return image ? exposureAdjusted(*image, highlightExposure) : nullptr;
}

} // namespace payment
