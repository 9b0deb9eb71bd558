#pragma once

#include "payment/reader-setup/walkthrough/KLVDeviceCarouselFlowLayout.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughDeviceProvider.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Image.h"

#include <memory>
#include <optional>

namespace payment {

class KLVDeviceCarousel;

class KLVDeviceCarouselDelegate {
public:
    virtual ~KLVDeviceCarouselDelegate() = default;
    virtual void carouselDidSelectDevice(KLVDeviceCarousel& carousel,
                                         const KLVWalkthroughDeviceProviderDevice::Ptr& device) = 0;
};

class KLVDeviceCarouselDataSource {
public:
    virtual ~KLVDeviceCarouselDataSource() = default;
    virtual platform::ui::Image::Ptr
    carouselImageForDevice(KLVDeviceCarousel& carousel,
                           const KLVWalkthroughDeviceProviderDevice::Ptr& device, bool front) = 0;
};

// The readers found, as a horizontal paging row of pictures: the one in the middle is the
// selected one, the others are brought to the middle with a tap.
class KLVDeviceCarousel : public platform::ui::CollectionView,
                          public platform::ui::CollectionViewDataSource,
                          public platform::ui::CollectionViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "KLVDeviceCarouselCell";
    // How far an item's centre may lie from the carousel's and still count as centred.
    static constexpr double kCentreTolerance = 2.0;

    // None unless the layout is a flow layout; with no layout, a new carousel layout.
    static std::shared_ptr<KLVDeviceCarousel>
    create(const platform::ui::Rect& frame = {},
           std::shared_ptr<platform::ui::FlowLayout> layout = nullptr);
    KLVDeviceCarousel(const platform::ui::Rect& frame,
                      std::shared_ptr<platform::ui::FlowLayout> layout);

    platform::ui::FlowLayout& flowLayout() { return collectionViewLayout(); }
    void setCarouselDelegate(std::weak_ptr<KLVDeviceCarouselDelegate> d) {
        carouselDelegate_ = std::move(d);
    }
    void setCarouselDataSource(std::weak_ptr<KLVDeviceCarouselDataSource> d) {
        carouselDataSource_ = std::move(d);
    }
    const KLVWalkthroughDevices& devices() const { return devices_; }
    bool cellsAreFlippedToBackSide() const { return cellsAreFlippedToBackSide_; }

    void updateForDevices(KLVWalkthroughDevices devices);
    void flipAllCellsToBackSide();
    std::optional<platform::ui::IndexPath> centeredIndexPath() const;
    bool indexPathIsCentered(platform::ui::IndexPath path) const;

    long collectionViewNumberOfItemsInSection(platform::ui::CollectionView&, long) override;
    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView&,
                                         platform::ui::IndexPath path) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView&,
                                                platform::ui::IndexPath path) override;
    void layoutSubviews() override;
    void updateFlowLayout();

private:
    KLVWalkthroughDeviceProviderDevice::Ptr deviceAt(long index) const;

    bool cellsAreFlippedToBackSide_ = false;
    std::weak_ptr<KLVDeviceCarouselDelegate> carouselDelegate_;
    std::weak_ptr<KLVDeviceCarouselDataSource> carouselDataSource_;
    KLVWalkthroughDevices devices_;
    platform::ui::Rect lastLayoutRect_;
};

} // namespace payment
