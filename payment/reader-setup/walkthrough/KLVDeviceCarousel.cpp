/*
 * Shows the devices as a row of cards and acts as its own collection data source and delegate. A
 * new device list or a new size recomputes the insets and reloads the cells, which get their
 * pictures from the weakly held carousel data source. A tap on a card off the middle scrolls it
 * there, and a tap on the centred card reports its device. The flipped state lives here, so cells
 * made later match those already turned.
 */
#include "payment/reader-setup/walkthrough/KLVDeviceCarousel.h"

#include "payment/reader-setup/walkthrough/KLVDeviceCarouselCell.h"

#include <cmath>

namespace payment {

using namespace platform::ui;

std::shared_ptr<KLVDeviceCarousel> KLVDeviceCarousel::create(const Rect& frame,
                                                             std::shared_ptr<FlowLayout> layout) {
    auto carousel = make<KLVDeviceCarousel>(
        frame, layout ? std::move(layout) : std::make_shared<KLVDeviceCarouselFlowLayout>());
    // Both roles need a shared pointer to the finished object, which a constructor cannot give. A
    // carousel built without this function has neither role set.
    carousel->setDataSource(std::static_pointer_cast<CollectionViewDataSource>(carousel));
    carousel->setCollectionDelegate(std::static_pointer_cast<CollectionViewDelegate>(carousel));
    return carousel;
}

KLVDeviceCarousel::KLVDeviceCarousel(const Rect& frame, std::shared_ptr<FlowLayout> layout)
    : CollectionView(frame, std::move(layout)) {
    setBackgroundColor(Color::clear());
    collectionViewLayout().setScrollDirection(ScrollDirection::Horizontal);
    setAlwaysBounceVertical(false);
    setAlwaysBounceHorizontal(true);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    registerCell(kCellIdentifier, [] { return make<KLVDeviceCarouselCell>(); });
}

void KLVDeviceCarousel::updateForDevices(KLVWalkthroughDevices devices) {
    // The new list must be in place before the reload, which takes the item count and the cells
    // from it.
    devices_ = std::move(devices);
    updateFlowLayout();
    reloadData();
}

void KLVDeviceCarousel::flipAllCellsToBackSide() {
    // Only visible cells turn with an animation; the flag makes cells dequeued later start on
    // their back. It is not reset here, so a later device list also shows its back sides.
    cellsAreFlippedToBackSide_ = true;
    for (auto* cell : visibleCells()) {
        if (auto* card = dynamic_cast<KLVDeviceCarouselCell*>(cell)) {
            card->setFlippedToBack(true, true);
        }
    }
}

// Only a real change of size moves the insets: scrolling changes the bounds' origin alone.
void KLVDeviceCarousel::layoutSubviews() {
    const Rect b = bounds();
    const bool resized =
        b.size.width != lastLayoutRect_.size.width || b.size.height != lastLayoutRect_.size.height;
    // An empty size is not recorded, so the first real size still counts as a change. The size is
    // stored before the reload, so another layout pass at the same size does not reload again.
    if (resized && !b.isEmpty()) {
        lastLayoutRect_ = b;
        updateFlowLayout();
        reloadData();
    }
    CollectionView::layoutSubviews();
}

// Insets of half the spare room on each side let the first and the last item stand in the
// middle.
void KLVDeviceCarousel::updateFlowLayout() {
    auto& layout = collectionViewLayout();
    const Size item = layout.itemSize();
    // With bounds 320 wide and items 200 wide, the left and right insets are (320 - 200) * 0.5 =
    // 60.
    const double vertical = (bounds().height() - item.height) * 0.5;
    const double horizontal = (bounds().width() - item.width) * 0.5;
    layout.setSectionInset({vertical, horizontal, vertical, horizontal});
}

long KLVDeviceCarousel::collectionViewNumberOfItemsInSection(CollectionView&, long) {
    return static_cast<long>(devices_.size());
}

KLVWalkthroughDeviceProviderDevice::Ptr KLVDeviceCarousel::deviceAt(long index) const {
    // An index out of range gives null, which the callers check for.
    return index >= 0 && static_cast<size_t>(index) < devices_.size()
               ? devices_[static_cast<size_t>(index)]
               : nullptr;
}

std::shared_ptr<CollectionViewCell>
KLVDeviceCarousel::collectionViewCellForItemAtIndexPath(CollectionView&, IndexPath path) {
    auto cell = std::dynamic_pointer_cast<KLVDeviceCarouselCell>(
        dequeueReusableCell(kCellIdentifier, path));
    if (!cell) {
        return nullptr;
    }
    const auto device = deviceAt(path.row);
    const auto source = carouselDataSource_.lock();
    // The pictures must be set before the flip call below, which copies one of them into the image
    // view. Pictures and text are overwritten even when there is no device, so a reused cell keeps
    // nothing of its former one.
    cell->imageFrontSide =
        device && source ? source->carouselImageForDevice(*this, device, true) : nullptr;
    cell->imageBackSide =
        device && source ? source->carouselImageForDevice(*this, device, false) : nullptr;
    cell->labelDeviceID().setText(device ? device->printedDeviceIdentifier() : "");
    cell->setFlippedToBack(cellsAreFlippedToBackSide_, false);
    return cell;
}

bool KLVDeviceCarousel::indexPathIsCentered(IndexPath path) const {
    const auto* parent = superview();
    if (!parent) {
        return false;
    }
    const Rect item = frameForItem(path);
    // The item's centre is converted to the superview's coordinates because frame() is given in
    // them. An offset of 1 by 1 is a distance of about 1.4 and counts as centred; 2 by 1 is about
    // 2.2 and does not.
    const Point centre = convert(Point{item.midX(), item.midY()}, parent);
    const Rect own = frame();
    return std::hypot(centre.x - own.midX(), centre.y - own.midY()) <= kCentreTolerance;
}

std::optional<IndexPath> KLVDeviceCarousel::centeredIndexPath() const {
    for (long i = 0; i < static_cast<long>(devices_.size()); ++i) {
        const auto path = IndexPath::forRow(i, 0);
        // Items without a cell are passed over, and the lowest centred index wins.
        if (cellForItemAtIndexPath(path) && indexPathIsCentered(path)) {
            return path;
        }
    }
    return std::nullopt;
}

void KLVDeviceCarousel::collectionViewDidSelectItemAtIndexPath(CollectionView&, IndexPath path) {
    if (!indexPathIsCentered(path)) {
        const Rect item = frameForItem(path);
        // Puts the item's middle in the view's middle: a middle at 460 in a view 320 wide gives an
        // offset of 300. The device is not reported; that takes a tap on the centred card.
        setContentOffset({item.midX() - bounds().width() * 0.5, contentOffset().y}, true);
        return;
    }
    if (const auto device = deviceAt(path.row)) {
        if (auto listener = carouselDelegate_.lock()) {
            listener->carouselDidSelectDevice(*this, device);
        }
    }
}

} // namespace payment
