/*
 * Turns the reader manager's state into a picture kind, builds the view for a kind and swaps it
 * into a host view. readerPictureKind depends only on its three arguments. replaceReaderPicture
 * first asks isReaderPictureOfKind whether the current view will do, and otherwise calls
 * makeReaderPicture and cross-dissolves to the result. Nothing is remembered here, so the caller
 * keeps the returned view and passes it back as `current` next time.
 */
#include "payment/reader-pictures/KLVReaderPictureChoice.h"

#include "payment/reader-pictures/KLVCardReaderAnimationBluepadView.h"
#include "payment/reader-pictures/KLVCardReaderAnimationDatecsView.h"
#include "payment/reader-pictures/KLVCardReaderAnimationInformationView.h"
#include "payment/reader-pictures/KLVCardReaderAnimationJackView.h"
#include "payment/reader-pictures/KLVCardReaderAnimationPinPlusView.h"
#include "platform/ui/AnimationOptions.h"

namespace payment {

namespace opt = platform::ui::AnimationOption;

namespace {

constexpr unsigned long airBit = 8;
constexpr unsigned long pinPlusBit = 1;

// The Air bit is tested first, so mask 9 (8 | 1) gives Bluepad, mask 1 gives PinPlus, and mask 2,
// with neither bit set, gives None.
KLVReaderPictureKind pinDeviceKind(unsigned long mask) {
    if (mask & airBit) {
        return KLVReaderPictureKind::Bluepad;
    }
    return mask & pinPlusBit ? KLVReaderPictureKind::PinPlus : KLVReaderPictureKind::None;
}

} // namespace

KLVReaderPictureKind readerPictureKind(ZUDReaderManagerReaderType type,
                                       unsigned long supportedReadersMask, bool hasValidReader) {
    bool pinDeviceCheckout = (supportedReadersMask & (airBit | pinPlusBit)) != 0;
    switch (type) {
    case ZUDReaderManagerReaderTypeAudioSCR_A:
    case ZUDReaderManagerReaderTypeAudioSCR_B:
        // The one place where `hasValidReader` counts; the mask is ignored for audio readers.
        return hasValidReader ? KLVReaderPictureKind::Datecs : KLVReaderPictureKind::Jack;
    case ZUDReaderManagerReaderTypePinPlus:
        // The mask still decides here: with mask 8 this type yields Bluepad, with mask 2 None.
        return pinDeviceKind(supportedReadersMask);
    case ZUDReaderManagerReaderTypeUnknown:
        return pinDeviceCheckout ? pinDeviceKind(supportedReadersMask)
                                 : KLVReaderPictureKind::Information;
    case ZUDReaderManagerReaderTypeDeviceUnplugged:
    case ZUDReaderManagerReaderTypeDeterminingReader:
        // Differs from the unknown type only when neither bit is set: mask 0 gives Jack here,
        // Information there.
        return pinDeviceCheckout ? pinDeviceKind(supportedReadersMask) : KLVReaderPictureKind::Jack;
    }
    return KLVReaderPictureKind::None;
}

KLVCardReaderAnimationView::Ptr makeReaderPicture(KLVReaderPictureKind kind,
                                                  const platform::ui::Rect& frame) {
    using View = KLVCardReaderAnimationView;
    switch (kind) {
    case KLVReaderPictureKind::None:
        return nullptr;
    case KLVReaderPictureKind::Information: {
        auto view =
            KLVCardReaderAnimationInformationView::animationInformationViewForUndetectedReader();
        // The factory takes no frame, so it is set afterwards, unlike the kinds built through
        // create.
        view->setFrame(frame);
        return view;
    }
    case KLVReaderPictureKind::Jack:
        return View::create<KLVCardReaderAnimationJackView>(frame);
    case KLVReaderPictureKind::Datecs:
        return View::create<KLVCardReaderAnimationDatecsView>(frame);
    case KLVReaderPictureKind::Bluepad:
        return View::create<KLVCardReaderAnimationBluepadView>(frame);
    case KLVReaderPictureKind::PinPlus:
        return View::create<KLVCardReaderAnimationPinPlusView>(frame);
    }
    return nullptr;
}

// A dynamic_cast of a null pointer yields null, so a null view matches None and no other kind.
bool isReaderPictureOfKind(const KLVCardReaderAnimationView* view, KLVReaderPictureKind kind) {
    switch (kind) {
    case KLVReaderPictureKind::None:
        return view == nullptr;
    case KLVReaderPictureKind::Information:
        return dynamic_cast<const KLVCardReaderAnimationInformationView*>(view) != nullptr;
    case KLVReaderPictureKind::Jack:
        return dynamic_cast<const KLVCardReaderAnimationJackView*>(view) != nullptr;
    case KLVReaderPictureKind::Datecs:
        return dynamic_cast<const KLVCardReaderAnimationDatecsView*>(view) != nullptr;
    case KLVReaderPictureKind::Bluepad:
        return dynamic_cast<const KLVCardReaderAnimationBluepadView*>(view) != nullptr;
    case KLVReaderPictureKind::PinPlus:
        return dynamic_cast<const KLVCardReaderAnimationPinPlusView*>(view) != nullptr;
    }
    return false;
}

KLVCardReaderAnimationView::Ptr replaceReaderPicture(platform::ui::View& host,
                                                     const KLVCardReaderAnimationView::Ptr& current,
                                                     KLVReaderPictureKind kind) {
    if (kind == KLVReaderPictureKind::None) {
        if (current) {
            current->removeFromSuperview();
        }
        return nullptr;
    }
    if (kind != KLVReaderPictureKind::Information && current &&
        isReaderPictureOfKind(current.get(), kind)) {
        return current;
    }
    auto next = makeReaderPicture(kind, host.bounds());
    // The dissolve runs on the parent that holds the old picture; without a current view, or with
    // a detached one, it runs on the host. The new view goes into the host either way.
    platform::ui::View* stage = current && current->superview() ? current->superview() : &host;
    // The block holds both pictures by shared pointer but the host by reference, so the host must
    // still exist when the block runs.
    platform::ui::transitionWithOptions(*stage, platform::ui::durationOfSeconds(0.5),
                                        opt::transitionCrossDissolve | opt::allowUserInteraction,
                                        [&host, current, next] {
                                            if (current) {
                                                current->removeFromSuperview();
                                            }
                                            host.insertSubview(next, 0);
                                        });
    return next;
}

} // namespace payment
