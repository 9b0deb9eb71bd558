/*
 * Chooses what the merchant sees in each state of the Bluetooth reader walkthrough, and which
 * picture stands for a reader. configurationForState starts from a basic configuration and takes
 * its longer texts from the helpers at the top. The device provider supplies the found devices and
 * the compatibility, and the reader mask decides whether the cable button is offered.
 */
#include "payment/reader-setup/walkthrough/KLVWalkthroughProviderBTLE.h"

#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "payment/model/ZUDReaderMask.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughDeviceProviderBTLE.h"
#include "platform/ui/MainScreen.h"

namespace payment {

namespace {

std::string text(const char* key) {
    return KLVSharedLocalizedString(std::string(key));
}

std::string scanningMessage(long repeatCount) {
    static const char* const keys[] = {"kelvo_pp_setup_searching",
                                       "kelvo_pp_setup_charge_batteries",
                                       "TerminalSetupTitleCheckPower"};
    // Cycles through the three texts: counts 0, 1, 2, 3 give 0, 1, 2, 0. Adding 3 keeps a negative
    // count inside the array, so -1 gives -1 + 3 = 2 instead of reading before its start.
    const long index = ((repeatCount % 3) + 3) % 3;
    return text(keys[index]);
}

std::string connectingMessage(const KLVWalkthroughDeviceProviderDevice::Ptr& device) {
    std::string message = text("TerminalSetupTitleConnectionAttempt");
    // An Air reader needs an extra instruction, which follows after a blank line and names the
    // device model. A null device gets the plain text.
    if (device && device->type() == KLVWalkthroughDeviceTypeAir) {
        message += "\n\n" + KLVWalkthroughFormat("kelvo_confirm_pairing_air_ios",
                                                 platform::ui::mainScreen().model);
    }
    return message;
}

std::string unavailableMessage(unsigned compatibility) {
    switch (compatibility) {
    case KLVWalkthroughDeviceCompatibilityCompatible:
        return text("TerminalSetupTextBTCheckConnection");
    case KLVWalkthroughDeviceCompatibilityNoRadio:
        return KLVWalkthroughFormat("TerminalSetupTextTerminalUnsupportedNoBTLE",
                                    platform::ui::mainScreen().model);
    // An unknown compatibility gives an empty message; the caller still sets the icon.
    default:
        return {};
    }
}

} // namespace

KLVWalkthroughProviderBTLE::KLVWalkthroughProviderBTLE(
    std::shared_ptr<KLVWalkthroughDeviceProviderProtocol> deviceProvider, ReaderMask readerMask)
    : internalDeviceProvider_(deviceProvider ? std::move(deviceProvider)
                                             : KLVWalkthroughDeviceProviderBTLE::create()),
      readerMask_(readerMask ? std::move(readerMask) : [] {
          return ZUDReaderManager::sharedInstance().supportedReadersMask();
      }) {}

bool KLVWalkthroughProviderBTLE::supportsAudioConnection() const {
    return (readerMask_() & ZUDReaderMaskPinPlus) != 0;
}

KLVWalkthroughStateConfiguration::Ptr KLVWalkthroughProviderBTLE::configurationForState(
    unsigned state, long repeatCount, const KLVWalkthroughDeviceProviderDevice::Ptr& device) const {
    auto c = KLVWalkthroughNewConfiguration();
    switch (state) {
    case KLVWalkthroughStateScanning:
        c->userMessage = scanningMessage(repeatCount);
        KLVWalkthroughSetIcon(*c, "bluetooth_icon");
        break;
    case KLVWalkthroughStateDevicesFound:
        KLVWalkthroughShowDevicesFound(*c, internalDeviceProvider_->discoveredDevices().size());
        break;
    case KLVWalkthroughStateConnecting:
        c->userMessage = connectingMessage(device);
        // Uses the same test as connectingMessage, so the pairing picture and the extra
        // instruction appear together. Change both if another reader needs confirming.
        KLVWalkthroughSetIcon(*c, device && device->type() == KLVWalkthroughDeviceTypeAir
                                      ? "air_scan_bonding_confirm"
                                      : "pleasewait");
        break;
    case KLVWalkthroughStateConnected:
        c->userMessage = text("kelvo_pp_setup_connected");
        KLVWalkthroughSetIcon(*c, "connected");
        c->buttonActions = {KLVWalkthroughButtonActionDone};
        c->showsCancelButton = false;
        break;
    case KLVWalkthroughStateUnavailable:
        c->userMessage = unavailableMessage(internalDeviceProvider_->compatibility());
        KLVWalkthroughSetIcon(*c, "bluetooth_off");
        break;
    // All three outcomes look the same: support number, call and rescan buttons. The cable button
    // appears only if the mask contains the PinPlus bit.
    case KLVWalkthroughStateNothingFound:
    case KLVWalkthroughStateConnectionFailed:
    case KLVWalkthroughStateGivenUp:
        KLVWalkthroughShowSupport(*c);
        c->showsCableButton = supportsAudioConnection();
        break;
    default:
        break;
    }
    return c;
}

std::string KLVWalkthroughProviderBTLE::imageNameForDevice(
    const KLVWalkthroughDeviceProviderDevice::Ptr& device, unsigned appearance) const {
    // A null device is treated as having no type, which matches no branch below and ends in the
    // empty name.
    const unsigned type = device ? device->type() : KLVWalkthroughDeviceTypeNone;
    if (appearance == KLVWalkthroughDeviceAppearanceFront) {
        // The types share pictures differently on each side: Air goes with PinPlus on the front
        // but with DuzUdoz on the back. A new type therefore has to be added to both branches.
        if (type == KLVWalkthroughDeviceTypeAir || type == KLVWalkthroughDeviceTypePinPlus) {
            return "air_scan_result_front";
        }
        if (type == KLVWalkthroughDeviceTypeDuzUdoz) {
            return "air_lite_scan_result_front";
        }
    } else if (appearance == KLVWalkthroughDeviceAppearanceBack) {
        if (type == KLVWalkthroughDeviceTypeAir || type == KLVWalkthroughDeviceTypeDuzUdoz) {
            return "scan_result_back";
        }
        if (type == KLVWalkthroughDeviceTypePinPlus) {
            return "scan_result_back_dez+";
        }
    }
    return {};
}

} // namespace payment
