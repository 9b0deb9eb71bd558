#pragma once

#include "payment/checkout/ZUDReaderManagerTypes.h"
#include "payment/reader-pictures/KLVCardReaderAnimationView.h"

namespace payment {

// Which reader picture the card reader screen shows.
enum class KLVReaderPictureKind { None, Information, Jack, Datecs, Bluepad, PinPlus };

// The picture for the reader manager's reader type and supported-readers mask (Air bit 8, DEZ+
// bit 1); `hasValidReader` is the screen's own view of whether its audio reader is usable.
KLVReaderPictureKind readerPictureKind(ZUDReaderManagerReaderType type,
                                       unsigned long supportedReadersMask, bool hasValidReader);

// A new picture of the kind with the frame (none for None).
KLVCardReaderAnimationView::Ptr makeReaderPicture(KLVReaderPictureKind kind,
                                                  const platform::ui::Rect& frame);

bool isReaderPictureOfKind(const KLVCardReaderAnimationView* view, KLVReaderPictureKind kind);

// The card reader screen's switch of pictures inside `host` (its own view): the current view
// stays when it already is of the kind; otherwise a new one of the host's bounds cross-dissolves
// in over 0.5 s, the old one is removed and the new one goes behind everything else. An
// information view is made afresh every time; None removes the current view. Returns the view
// now shown.
KLVCardReaderAnimationView::Ptr replaceReaderPicture(platform::ui::View& host,
                                                     const KLVCardReaderAnimationView::Ptr& current,
                                                     KLVReaderPictureKind kind);

} // namespace payment
