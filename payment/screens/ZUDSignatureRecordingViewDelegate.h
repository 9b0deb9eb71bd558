#pragma once

#include <cstddef>

namespace payment {

class ZUDSignatureRecordingView;

// What the pad tells about the strokes of a try; every answer is optional.
class ZUDSignatureRecordingViewDelegate {
public:
    virtual ~ZUDSignatureRecordingViewDelegate() = default;
    virtual void signatureRecordingViewDidBeginFirstStroke(ZUDSignatureRecordingView&) {}
    // A stroke ended and the try is not too long; `numberOfSegments` strokes in the try.
    virtual void signatureRecordingViewDidEndStroke(ZUDSignatureRecordingView&,
                                                    size_t /*numberOfSegments*/) {}
    // The try passed the point limit (once per try).
    virtual void signatureRecordingViewSignatureDidTurnInvalid(ZUDSignatureRecordingView&) {}
    // A stroke of a too-long try ended and the pad has just cleared itself.
    virtual void signatureRecordingViewDidClearInvalid(ZUDSignatureRecordingView&) {}
};

} // namespace payment
