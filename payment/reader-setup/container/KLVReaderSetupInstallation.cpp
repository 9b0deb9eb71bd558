/*
 * Connects the reader set-up to the rest of the process by registering a factory for each kind of
 * walkthrough, then the set-up container, then the checkout screens. When the container asks for a
 * walkthrough, its factory builds the screen together with a relay that turns the screen's typed
 * reports into the container's general ones. The container is held weakly along the way, while the
 * pointer returned to it owns both screen and relay, so no ownership cycle arises.
 */
#include "payment/reader-setup/container/KLVReaderSetupInstallation.h"

#include "payment/ReaderManager/PinPlusReader/KLVCommandManager.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVPinPlusSpeedNegotiation.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "payment/reader-setup/audio-walkthrough/KLVReaderManagerAudioWalkthroughAccess.h"
#include "payment/reader-setup/audio-walkthrough/KLVWalkthroughPinPlusAudioViewController.h"
#include "payment/reader-setup/audio-walkthrough/ZUDCardReaderStateUINotificationCenter.h"
#include "payment/reader-setup/container/KLVReaderSetupCheckoutScreens.h"
#include "payment/reader-setup/container/KLVTerminalSetupNavigationController.h"
#include "payment/reader-setup/container/KLVTerminalSetupWalkthroughs.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughProviderAdyen.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughProviderBTLE.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughVC.h"
#include "platform/foundation/NotificationCenter.h"

#include <utility>

namespace payment {

namespace ui = platform::ui;

namespace {

using ContainerDelegate = std::weak_ptr<KLVTerminalSetupWalkthroughDelegate>;

// Hands a walkthrough's reports on to the set-up container, which knows walkthroughs only as
// screens.
class WalkthroughRelay final : public KLVWalkthroughVCDelegate,
                               public KLVWalkthroughPinPlusAudioViewControllerDelegate {
public:
    explicit WalkthroughRelay(ContainerDelegate container) : container_(std::move(container)) {}

    // The two walkthrough types report through overloads of the same names. Detection means the
    // same for both, so both overloads end in detected().
    void walkthroughControllerDidDetectWithSuccess(KLVWalkthroughVC& walkthrough,
                                                   bool success) override {
        detected(walkthrough, success);
    }
    void walkthroughControllerDidFinishWithSuccess(KLVWalkthroughVC& walkthrough, bool success,
                                                   bool retryWithCable) override {
        // A report that arrives after the container is gone is dropped.
        if (auto container = container_.lock()) {
            // The last flag differs between the walkthroughs: here it asks for the cable, in the
            // audio overload for Bluetooth LE. Each must go to its own container method, or a
            // retry would lead back to the kind of walkthrough that has just ended.
            container->walkthroughControllerDidFinishWithSuccessRetryWithCable(walkthrough, success,
                                                                               retryWithCable);
        }
    }
    void walkthroughControllerDidDetectWithSuccess(KLVWalkthroughPinPlusAudioViewController& w,
                                                   bool success) override {
        detected(w, success);
    }
    void walkthroughControllerDidFinishWithSuccess(KLVWalkthroughPinPlusAudioViewController& w,
                                                   bool success, bool retryWithBTLE) override {
        if (auto container = container_.lock()) {
            container->walkthroughControllerDidFinishWithSuccessRetryWithBTLE(w, success,
                                                                              retryWithBTLE);
        }
    }

private:
    // Takes the base screen type, because the container does not know the concrete walkthroughs.
    void detected(ui::ViewController& walkthrough, bool success) {
        if (auto container = container_.lock()) {
            container->walkthroughControllerDidDetectWithSuccess(walkthrough, success);
        }
    }

    ContainerDelegate container_;
};

// Walkthroughs hold their delegate weakly, so the relay lives as long as the screen the
// container holds: the pointer handed out shares ownership of both.
template <typename Screen>
ui::ViewController::Ptr withRelay(std::shared_ptr<Screen> screen,
                                  std::shared_ptr<WalkthroughRelay> relay) {
    // The screen is copied into the pair and not moved, because its address is still needed on the
    // next line.
    auto owner = std::make_shared<std::pair<std::shared_ptr<Screen>, std::shared_ptr<void>>>(
        screen, std::move(relay));
    // The result points at the screen but counts references on the pair, so the relay goes only
    // when the last copy of this pointer does. A shared pointer taken from the screen by other
    // means would not keep the relay alive.
    return ui::ViewController::Ptr(owner, screen.get());
}

// The relay is made first and kept in a local variable, since the screen's weak hold alone would
// let it die before withRelay takes it over.
ui::ViewController::Ptr pairingWalkthrough(std::shared_ptr<KLVWalkthroughProviderProtocol> provider,
                                           ContainerDelegate container) {
    auto relay = std::make_shared<WalkthroughRelay>(std::move(container));
    auto screen = KLVWalkthroughVC::walkthroughForProvider(std::move(provider), relay);
    return withRelay(std::move(screen), std::move(relay));
}

ui::ViewController::Ptr cableWalkthrough(ContainerDelegate container) {
    // The lambda puts off creating the speed negotiation until the reader access calls it, and the
    // shared managers are looked up only then.
    auto readers = std::make_shared<KLVReaderManagerAudioWalkthroughAccess>(
        ZUDReaderManager::sharedInstance(), platform::NotificationCenter::defaultCenter(), [] {
            return KLVPinPlusSpeedNegotiation::create(KLVCommandManager::sharedManager(),
                                                      KLVAudioManagerPPCom::sharedManager());
        });
    auto relay = std::make_shared<WalkthroughRelay>(std::move(container));
    auto screen = KLVWalkthroughPinPlusAudioViewController::create(readers);
    // Has to come before the move below, which leaves relay empty; set afterwards, the screen
    // would have no delegate.
    screen->setDelegate(relay);
    return withRelay(std::move(screen), std::move(relay));
}

} // namespace

// Registering builds no screens. Each factory call makes a new walkthrough, and the pairing kinds
// a new provider too, so nothing carries over from one set-up to the next through these objects.
void installReaderSetup() {
    setTerminalSetupWalkthroughFactory(
        KLVTerminalSetupWalkthroughKind::BluetoothLE, [](ContainerDelegate container) {
            return pairingWalkthrough(std::make_shared<KLVWalkthroughProviderBTLE>(),
                                      std::move(container));
        });
    setTerminalSetupWalkthroughFactory(
        KLVTerminalSetupWalkthroughKind::Adyen, [](ContainerDelegate container) {
            return pairingWalkthrough(std::make_shared<KLVWalkthroughProviderAdyen>(),
                                      std::move(container));
        });
    setTerminalSetupWalkthroughFactory(KLVTerminalSetupWalkthroughKind::AudioCable,
                                       cableWalkthrough);
    // Follows the walkthrough factories, so that every kind registered here is in place by the
    // time the set-up can be opened.
    installTerminalSetup();
    // Without checkout screens to wrap, this step changes nothing, while the registrations above
    // still hold.
    installReaderSetupCheckoutScreens(ZUDCardReaderStateUINotificationCenter::sharedInstance());
}

} // namespace payment
