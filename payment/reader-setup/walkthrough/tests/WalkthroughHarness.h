/*
 * Assembles a complete Bluetooth LE walkthrough whose surroundings are under test control: the
 * reader link is scripted, the outcome goes to a recording delegate and URLs go to a recording
 * opener. A test shows the screen, answers through the link and then reads the recorders. The
 * account source and the shared URL opener are process-wide, so the latest harness built or
 * destroyed decides what they hold.
 */
#pragma once

#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothServices.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughDeviceProviderBTLE.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughProviderBTLE.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughVC.h"
#include "payment/reader-setup/walkthrough/tests/RecordingDeviceListener.h"
#include "payment/reader-setup/walkthrough/tests/ScriptedReaderLink.h"
#include "platform/foundation/URLOpener.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace payment::test {

// How the walkthrough ended, call by call.
class RecordingWalkthroughDelegate final : public KLVWalkthroughVCDelegate {
public:
    void walkthroughControllerDidDetectWithSuccess(KLVWalkthroughVC& vc, bool success) override {
        detections.push_back(success);
        // Read inside the callback, since the screen may have moved on by the time the test looks.
        statesAtDetection.push_back(vc.state());
    }
    void walkthroughControllerDidFinishWithSuccess(KLVWalkthroughVC&, bool success,
                                                   bool cable) override {
        finishes.emplace_back(success, cable);
    }
    std::vector<bool> detections;
    std::vector<unsigned> statesAtDetection;
    std::vector<std::pair<bool, bool>> finishes;
};

// The desktop's URL handlers: every URL handed over is kept; telephone links open only when
// the test says a handler is there.
class RecordingURLOpener final : public platform::URLOpener {
public:
    bool canOpenURL(const platform::URL&) override { return canDial; }
    bool openURL(const platform::URL& url) override {
        // Recorded whatever canDial says, so a link opened without asking canOpenURL() first would
        // still show up.
        opened.push_back(url.absoluteString());
        return true;
    }
    bool canDial = true;
    std::vector<std::string> opened;
};

// The merchant's account with its support line.
inline void useSupportLine() {
    KLVWalkthroughStateConfiguration::setAccountDetailsSource([] {
        // The formatted number is for display, the unformatted one for the telephone link; they
        // differ so that a test can tell which was used.
        return KLVJSAccountDetails::initWithJson(nlohmann::json{
            {"support_phone", {{"formatted", "030 1234 567"}, {"unformatted", "+49301234567"}}}});
    });
}

// The Bluetooth LE walkthrough over a scripted reader manager and DEZ+ facade.
struct BluetoothWalkthrough {
    BluetoothWalkthrough() {
        useSupportLine();
        platform::URLOpener::setShared(opener);
    }
    ~BluetoothWalkthrough() {
        // Clears the globals instead of restoring earlier values. A test that runs one harness
        // inside another must install its own opener again afterwards.
        platform::URLOpener::setShared(nullptr);
        KLVWalkthroughStateConfiguration::setAccountDetailsSource(nullptr);
    }

    // Members are built in this order: the device provider needs the link, and the screen needs
    // the provider and the delegate.
    std::shared_ptr<ScriptedReaderLink> link = std::make_shared<ScriptedReaderLink>();
    std::shared_ptr<KLVWalkthroughDeviceProviderBTLE> devices =
        KLVWalkthroughDeviceProviderBTLE::create(link);
    std::shared_ptr<RecordingWalkthroughDelegate> delegate =
        std::make_shared<RecordingWalkthroughDelegate>();
    std::shared_ptr<RecordingURLOpener> opener = std::make_shared<RecordingURLOpener>();
    // The mask is read through this harness when asked for, so a test can change link->readerMask
    // later. The captured pointer also means the harness must stay at its address while the screen
    // can still ask.
    std::shared_ptr<KLVWalkthroughVC> screen = KLVWalkthroughVC::walkthroughForProvider(
        std::make_shared<KLVWalkthroughProviderBTLE>(devices, [this] { return link->readerMask; }),
        delegate);
    std::shared_ptr<KLVBluetoothReader> dezReader =
        scannedReader("peripheral-1", "DEZ+ 7F3", klvble::kServicePinPlus);
    std::shared_ptr<KLVBluetoothReader> airReader =
        scannedReader("peripheral-2", "Air 0A1", klvble::kServiceAir);
};

} // namespace payment::test
