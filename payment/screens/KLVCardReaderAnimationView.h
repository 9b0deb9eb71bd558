#pragma once

#include "payment/model/KLVJSTransactionProgressAnimation.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace payment {

// Which reader the card reader screen pictures.
enum class KLVCardReaderPictureKind {
    // No reader was recognised: tells the merchant to attach one.
    UndetectedReader,
    // The audio jack with nothing usable in it.
    Jack,
    // The audio smart-card reader.
    Datecs,
    // The PIN devices: the DEZ+ reader and the Air reader.
    PinPlus,
    Bluepad,
};

// The picture of the card reader on the card reader screen, animated while it waits for a
// card. The screen makes one per kind through makeCardReaderPicture and drives it only
// through these calls, on the main queue.
class KLVCardReaderAnimationView : public platform::ui::View {
public:
    using Ptr = std::shared_ptr<KLVCardReaderAnimationView>;

    virtual KLVCardReaderPictureKind kind() const = 0;
    bool isPinDevicePicture() const {
        return kind() == KLVCardReaderPictureKind::PinPlus ||
               kind() == KLVCardReaderPictureKind::Bluepad;
    }

    virtual void startAnimation() = 0;
    virtual void stopAnimation() = 0;
    // Back to the first frame, not running.
    virtual void resetAnimation() = 0;
    // The app came back to the foreground: a running animation that the system stopped runs
    // again.
    virtual void restartAnimationAfterBackgroundIfNeeded() = 0;
    virtual void showActivityIndicator() = 0;
    virtual void hideActivityIndicator() = 0;
    virtual void setReaderIsUnplugged(bool unplugged) = 0;
    // The transaction runs: the picture stops inviting the merchant to attach a reader.
    virtual void setCheckoutIsInProgress(bool inProgress) = 0;
    virtual void setInterfaceOrientation(int orientation) = 0;

    // PIN device pictures only; the others ignore these.
    virtual void setShouldDisplayBatteryWarning(bool warn) = 0;
    // The gateway's progress animation for the reader's display, or none.
    virtual void
    setTransactionProgressAnimation(std::shared_ptr<KLVJSTransactionProgressAnimation> a) = 0;
    virtual bool supportsTransactionProgressAnimation() const = 0;
    virtual bool hasTransactionProgressAnimation() const = 0;
    virtual void startTransactionProgressAnimation() = 0;
    virtual void showOverlayImageWithURLString(const std::string& urlString) = 0;
};

using KLVCardReaderPictureFactory =
    std::function<KLVCardReaderAnimationView::Ptr(KLVCardReaderPictureKind, platform::ui::Rect)>;

// Where the screen's pictures come from; an empty factory goes back to the plain outline.
void setCardReaderPictureFactory(KLVCardReaderPictureFactory factory);
KLVCardReaderAnimationView::Ptr makeCardReaderPicture(KLVCardReaderPictureKind kind,
                                                      const platform::ui::Rect& frame);

} // namespace payment
