/*
 * Holds the building blocks from which the walkthrough providers assemble a state's configuration.
 * A provider starts with KLVWalkthroughNewConfiguration and then fills in message, icon and
 * buttons, either itself or through the helpers for the states that look alike.
 */
#include "payment/reader-setup/walkthrough/KLVWalkthroughProvider.h"

#include "payment/NRVUIElements/KLVSharedResources.h"

namespace payment {

KLVWalkthroughStateConfiguration::Ptr KLVWalkthroughNewConfiguration() {
    auto configuration = std::make_shared<KLVWalkthroughStateConfiguration>();
    configuration->showsCancelButton = true;
    return configuration;
}

void KLVWalkthroughSetIcon(KLVWalkthroughStateConfiguration& configuration,
                           const std::string& shortName) {
    // The name and the picture are set together so that they cannot disagree.
    configuration.iconName = shortName;
    configuration.icon = walkthroughImageWithShortName(shortName);
}

void KLVWalkthroughShowDevicesFound(KLVWalkthroughStateConfiguration& configuration,
                                    size_t deviceCount) {
    std::string message = KLVSharedLocalizedString(std::string("kelvo_pp_setup_select_bt_device"));
    // The choice prompt is always shown. With 2 or more devices the "multiple devices" text and a
    // space go in front of it; a count of 0 or 1 gives the prompt alone.
    if (deviceCount >= 2) {
        message = KLVSharedLocalizedString(std::string("kelvo_pp_setup_multiple_devices")) + " " +
                  message;
    }
    configuration.userMessage = message;
    KLVWalkthroughSetIcon(configuration, "scan_result_circle");
    configuration.buttonActions = {KLVWalkthroughButtonActionRescan,
                                   KLVWalkthroughButtonActionConnect};
}

void KLVWalkthroughShowSupport(KLVWalkthroughStateConfiguration& configuration) {
    configuration.userMessage = KLVWalkthroughFormat(
        "kelvo_pp_setup_connection_failed", KLVWalkthroughStateConfiguration::supportPhoneNumber());
    KLVWalkthroughSetIcon(configuration, "support");
    configuration.buttonActions = {KLVWalkthroughButtonActionCallSupport,
                                   KLVWalkthroughButtonActionRescan};
}

// The texts are the package's own; only the first "%@" takes the argument, so a stray
// conversion in a translation cannot read past it.
std::string KLVWalkthroughFormat(const std::string& key, const std::string& argument) {
    std::string text = KLVSharedLocalizedString(key);
    // With the argument "Air", "Pair %@ or %@" becomes "Pair Air or %@". A text without a
    // placeholder is returned unchanged and the argument is dropped.
    const auto at = text.find("%@");
    if (at != std::string::npos) {
        text.replace(at, 2, argument);
    }
    return text;
}

} // namespace payment
