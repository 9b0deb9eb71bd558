#pragma once

#include "payment/reader-pictures/KLVScreenClass.h"
#include "platform/foundation/ObservedValue.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <memory>

namespace payment {

// The picture of the card reader behind the card reader screen's labels: a content view with
// the card and the reader picture, turned so that the drawn plug points at the headphone jack,
// and the operations through which the screen drives it. The base draws and turns; every other
// operation is a hook the reader-specific views fill in. Make views with create<T>(frame).
class KLVCardReaderAnimationView : public platform::ui::View {
public:
    using Ptr = std::shared_ptr<KLVCardReaderAnimationView>;

    // A view of class T with its content built (the hooks need the finished object).
    template <typename T> static std::shared_ptr<T> create(const platform::ui::Rect& frame = {}) {
        auto view = platform::ui::make<T>();
        view->setFrame(frame);
        view->setupView();
        view->setupContentView();
        return view;
    }

    long interfaceOrientation() const { return interfaceOrientation_; }
    // A new value is stored and asks for layout; the stored one changes nothing.
    void setInterfaceOrientation(long orientation);
    bool isAnimating() const { return isAnimating_; }
    void setIsAnimating(bool animating) { isAnimating_ = animating; }
    // Plain setters that report every set, with the old and the new value, to observers.
    bool readerIsUnplugged() const { return readerIsUnplugged_.get(); }
    void setReaderIsUnplugged(bool unplugged) { readerIsUnplugged_.set(unplugged); }
    platform::ObservedValue<bool>& readerIsUnpluggedProperty() { return readerIsUnplugged_; }
    bool checkoutIsInProgress() const { return checkoutIsInProgress_.get(); }
    void setCheckoutIsInProgress(bool inProgress) { checkoutIsInProgress_.set(inProgress); }
    platform::ObservedValue<bool>& checkoutIsInProgressProperty() { return checkoutIsInProgress_; }
    const platform::ui::View::Ptr& contentView() const { return contentView_; }
    const std::shared_ptr<platform::ui::ImageView>& readerImageView() const {
        return readerImageView_;
    }
    const std::shared_ptr<platform::ui::ImageView>& cardImageView() const { return cardImageView_; }

    virtual void setupView();
    virtual void setupContentView();
    // Turns the content towards the jack where the device and orientation ask for it.
    virtual void setupRotationIfNeeded();
    // Where both pictures are centred, in content-view coordinates.
    virtual platform::ui::Point contentCenterPoint() const;
    void layoutSubviews() override;

    // The hooks the card reader screen calls; all do nothing here.
    virtual bool supportsTransactionProgressAnimation() const { return false; }
    virtual void startAnimation() {}
    virtual void stopAnimation() {}
    virtual void resetAnimation() {}
    virtual void restartAnimationAfterBackgroundIfNeeded() {}
    virtual void showActivityIndicator() {}
    virtual void hideActivityIndicator() {}

    virtual platform::ui::Image::Ptr readerImage() { return nullptr; }
    virtual platform::ui::Image::Ptr cardImage() { return nullptr; }
    virtual bool needsAligmentToTRRSJack() const { return false; }

protected:
    // A desktop window stands upright: there is no status bar to ask.
    long interfaceOrientation_ = KLVInterfaceOrientationPortrait;

private:
    bool isAnimating_ = false;
    platform::ObservedValue<bool> readerIsUnplugged_{false};
    platform::ObservedValue<bool> checkoutIsInProgress_{false};
    platform::ui::View::Ptr contentView_;
    std::shared_ptr<platform::ui::ImageView> readerImageView_;
    std::shared_ptr<platform::ui::ImageView> cardImageView_;
};

} // namespace payment
