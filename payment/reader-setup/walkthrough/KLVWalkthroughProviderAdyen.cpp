/*
 * Chooses the message, icon and buttons for each state of the terminal walkthrough, and the
 * picture names for its devices. Most of this follows from the arguments alone, but the
 * devices-found and unavailable states also ask the device provider for its current list and
 * compatibility. A fresh configuration is built on each call, so callers can change the result
 * without affecting later ones.
 */
#include "payment/reader-setup/walkthrough/KLVWalkthroughProviderAdyen.h"

#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughDeviceProviderAdyen.h"

namespace payment {

namespace {

std::string text(const char* key) {
    return KLVSharedLocalizedString(std::string(key));
}

} // namespace

// A null argument is replaced by the default provider, because configurationForState uses the
// pointer without checking it.
KLVWalkthroughProviderAdyen::KLVWalkthroughProviderAdyen(
    std::shared_ptr<KLVWalkthroughDeviceProviderProtocol> deviceProvider)
    : internalDeviceProvider_(deviceProvider
                                  ? std::move(deviceProvider)
                                  : std::make_shared<KLVWalkthroughDeviceProviderAdyen>()) {}

std::string KLVWalkthroughProviderAdyen::localizedMessageUnsupported() {
    // The namespace qualifier is required: an unqualified call would find this member first and
    // recurse without end.
    return payment::localizedMessageUnsupported();
}

KLVWalkthroughStateConfiguration::Ptr KLVWalkthroughProviderAdyen::configurationForState(
    unsigned state, long repeatCount, const KLVWalkthroughDeviceProviderDevice::Ptr& device) const {
    auto c = KLVWalkthroughNewConfiguration();
    switch (state) {
    case KLVWalkthroughStateScanning:
        // Alternates two hints between scans. In C++ the remainder of a negative number is
        // negative, so 2 is added before the second remainder: 3 gives 1 and the second hint, and
        // -1 gives -1 + 2 = 1, the second hint too.
        c->userMessage = text(((repeatCount % 2) + 2) % 2 == 0 ? "kelvo_miura_setup_scan_hint_1"
                                                               : "kelvo_miura_setup_scan_hint_2");
        KLVWalkthroughSetIcon(*c, "bluetooth_icon");
        break;
    case KLVWalkthroughStateDevicesFound:
        KLVWalkthroughShowDevicesFound(*c, internalDeviceProvider_->discoveredDevices().size());
        break;
    case KLVWalkthroughStateConnecting:
        // Without a device the placeholder is filled with an empty string.
        c->userMessage = KLVWalkthroughFormat("kelvo_miura_terminal_set_default_in_progress",
                                              device ? device->printedDeviceIdentifier() : "");
        KLVWalkthroughSetIcon(*c, "pleasewait");
        break;
    case KLVWalkthroughStateConnected:
        c->userMessage = text("kelvo_miura_setup_connected");
        KLVWalkthroughSetIcon(*c, "connected");
        c->buttonActions = {KLVWalkthroughButtonActionDone};
        c->showsCancelButton = false;
        break;
    case KLVWalkthroughStateUnavailable:
        // The default device provider reports no radio, so it leads to the unsupported message. A
        // radio that is merely off gives the connection hint instead. For other compatibility
        // values neither message nor icon is set.
        if (internalDeviceProvider_->compatibility() == KLVWalkthroughDeviceCompatibilityNoRadio) {
            c->userMessage = localizedMessageUnsupported();
            KLVWalkthroughSetIcon(*c, "failed");
        } else if (internalDeviceProvider_->compatibility() ==
                   KLVWalkthroughDeviceCompatibilityCompatible) {
            c->userMessage = text("TerminalSetupTextBTCheckConnection");
            KLVWalkthroughSetIcon(*c, "bluetooth_off");
        }
        break;
    case KLVWalkthroughStateNothingFound:
        c->userMessage = text("kelvo_miura_setup_no_reader_found");
        KLVWalkthroughSetIcon(*c, "poweron");
        c->buttonActions = {KLVWalkthroughButtonActionRescan};
        break;
    case KLVWalkthroughStateConnectionFailed:
    case KLVWalkthroughStateGivenUp:
        KLVWalkthroughShowSupport(*c);
        break;
    // An unknown state yields the basic configuration with just the Cancel button switched on.
    default:
        break;
    }
    return c;
}

std::string KLVWalkthroughProviderAdyen::imageNameForDevice(
    const KLVWalkthroughDeviceProviderDevice::Ptr& device, unsigned appearance) const {
    // Only terminals have pictures here. A null device, another type or an unknown appearance
    // gives an empty name, which means no picture.
    if (!device || device->type() != KLVWalkthroughDeviceTypeAdyen) {
        return {};
    }
    switch (appearance) {
    case KLVWalkthroughDeviceAppearanceFront:
        return "m10_scan_result_front";
    case KLVWalkthroughDeviceAppearanceBack:
        return "m10_scan_result_back";
    default:
        return {};
    }
}

} // namespace payment
