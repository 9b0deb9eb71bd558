#pragma once

namespace payment {

class KLVWalkthroughPinPlusAudioViewController;

// The reader set-up container's side of the audio cable walkthrough.
class KLVWalkthroughPinPlusAudioViewControllerDelegate {
public:
    virtual ~KLVWalkthroughPinPlusAudioViewControllerDelegate() = default;
    // A reader was found and its line set up (always a success here).
    virtual void
    walkthroughControllerDidDetectWithSuccess(KLVWalkthroughPinPlusAudioViewController& walkthrough,
                                              bool success) = 0;
    // The merchant left: with a working set-up, or to try the Bluetooth walkthrough instead.
    virtual void
    walkthroughControllerDidFinishWithSuccess(KLVWalkthroughPinPlusAudioViewController& walkthrough,
                                              bool success, bool retryWithBTLE) = 0;
};

} // namespace payment
