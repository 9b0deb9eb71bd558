#pragma once

namespace payment {

class KLVWalkthroughVC;

// Hears how a pairing walkthrough went.
class KLVWalkthroughVCDelegate {
public:
    virtual ~KLVWalkthroughVCDelegate() = default;
    // Sent with true right after a reader was connected and stored; never with false.
    virtual void walkthroughControllerDidDetectWithSuccess(KLVWalkthroughVC& controller,
                                                           bool success) = 0;
    // The merchant leaves: (true, false) Done, (false, false) Cancel, (false, true) the cable
    // button. The delegate dismisses or replaces the screen.
    virtual void walkthroughControllerDidFinishWithSuccess(KLVWalkthroughVC& controller,
                                                           bool success, bool retryWithCable) = 0;
};

} // namespace payment
