#pragma once

#include "payment/model/KLVJSTransactionProgressAnimation.h"
#include "payment/reader-pictures/KLVCardReaderAnimationView.h"

#include <optional>
#include <string>

namespace payment {

// The common base of the PIN-device pictures: two overlays inside the reader picture, so they
// turn and move with it: the lower one carries the battery warning, the upper one a picture the
// back end names. Overlays show only over the pictures of a connected reader (canShowOverlays,
// which each subclass sets whenever it chooses a picture).
class KLVCardReaderAnimationViewPinDevice : public KLVCardReaderAnimationView {
public:
    using Animation = std::shared_ptr<KLVJSTransactionProgressAnimation>;

    std::shared_ptr<platform::ui::ImageView> overlayImageViewLower() const {
        return overlayImageViewLower_.lock();
    }
    std::shared_ptr<platform::ui::ImageView> overlayImageViewUpper() const {
        return overlayImageViewUpper_.lock();
    }
    const std::optional<std::string>& overlayURLStringDisplayedCurrently() const {
        return overlayURLStringDisplayedCurrently_;
    }
    bool canShowOverlays() const { return canShowOverlays_; }
    void setCanShowOverlays(bool can);
    bool shouldDisplayBatteryWarning() const { return shouldDisplayBatteryWarning_; }
    void setShouldDisplayBatteryWarning(bool should);
    const Animation& animation() const { return animation_; }
    virtual void setAnimation(Animation animation) { animation_ = std::move(animation); }

    // The back end's picture over the reader, loaded through the image cache; an empty address
    // removes it, the one shown already changes nothing, one that does not load stays unseen.
    void showOverlayImageWithURLString(const std::optional<std::string>& urlString);
    void removeOverlayImage();
    // Cross-dissolves the reader picture to the one readerImage chooses now.
    void updateReaderImage();
    void updateBatteryWarning();
    void displayBatteryWarning();
    void hideBatteryWarning();
    virtual platform::ui::Image::Ptr imageForBatteryWarning() { return nullptr; }
    void layoutSubviews() override;

protected:
    std::shared_ptr<platform::ui::ImageView> newOverlayImageView() const;
    void addOverlayImageViewLowerIfNeeded();
    void addOverlayImageViewUpperIfNeeded();

private:
    std::weak_ptr<platform::ui::ImageView> overlayImageViewLower_;
    std::weak_ptr<platform::ui::ImageView> overlayImageViewUpper_;
    std::optional<std::string> overlayURLStringDisplayedCurrently_;
    bool canShowOverlays_ = false;
    bool shouldDisplayBatteryWarning_ = false;
    Animation animation_;
};

} // namespace payment
