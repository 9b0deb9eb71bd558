#pragma once

#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

namespace payment {

// The pairing walkthroughs the set-up container can open.
enum class KLVTerminalSetupWalkthroughKind { BluetoothLE, Adyen, AudioCable };

// What a walkthrough tells the set-up container: its end (with the wish to try the other
// connection kind instead) and a reader it detected.
class KLVTerminalSetupWalkthroughDelegate {
public:
    virtual ~KLVTerminalSetupWalkthroughDelegate() = default;
    virtual void walkthroughControllerDidFinishWithSuccessRetryWithCable(
        platform::ui::ViewController& walkthrough, bool success, bool retryWithCable) = 0;
    virtual void walkthroughControllerDidFinishWithSuccessRetryWithBTLE(
        platform::ui::ViewController& walkthrough, bool success, bool retryWithBTLE) = 0;
    virtual void
    walkthroughControllerDidDetectWithSuccess(platform::ui::ViewController& walkthrough,
                                              bool success) = 0;
};

// Makes a walkthrough of one kind that reports to `delegate`.
using KLVTerminalSetupWalkthroughFactory = std::function<platform::ui::ViewController::Ptr(
    std::weak_ptr<KLVTerminalSetupWalkthroughDelegate> delegate)>;

// The walkthroughs live in modules of their own; each registers its factory here.
void setTerminalSetupWalkthroughFactory(KLVTerminalSetupWalkthroughKind kind,
                                        KLVTerminalSetupWalkthroughFactory factory);
// None when no walkthrough of that kind is registered.
platform::ui::ViewController::Ptr
makeTerminalSetupWalkthrough(KLVTerminalSetupWalkthroughKind kind,
                             std::weak_ptr<KLVTerminalSetupWalkthroughDelegate> delegate);

// Which walkthrough fits: Adyen for an Adyen preference; on a phone with Bluetooth LE the cable
// walkthrough only for a saved cable connection; without it the cable one for a DEZ+ mask.
struct KLVTerminalSetupSituation {
    bool adyenPreference = false;
    bool bluetoothSupported = false;
    bool savedConnection = false;
    bool connectionBluetooth = false;
    unsigned long readerMask = 0;
};
KLVTerminalSetupWalkthroughKind chooseTerminalSetupWalkthrough(const KLVTerminalSetupSituation& s);

} // namespace payment
