/*
 * Builds the screen for a failed transaction from its kind. Each text is looked up under a key
 * made of a stem for the kind and a suffix for the text's place; the JSON gathers the texts, the
 * image and one dismiss button, and the screen object is read from that JSON.
 */
#include "payment/checkout/KLVGenericFailedScreen.h"

#include "payment/webservice/KLVPackageResources.h"

namespace payment {
namespace {

bool isWarning(long kind) {
    return kind == static_cast<long>(KLVGenericFailedScreenKind::Warning);
}

// Warning (1) with "Title" looks up "TransactionFailedUnclearTitle"; Unknown (0) looks up
// "TransactionStatusUnclearTitle". Changing a stem or suffix means changing the strings table as
// well.
std::string kindText(long kind, const char* suffix) {
    return packageLocalizedString(
        std::string(isWarning(kind) ? "TransactionFailedUnclear" : "TransactionStatusUnclear") +
        suffix);
}

} // namespace

std::string titleForType(long kind) {
    return kindText(kind, "Title");
}

std::string messageDeclinedStringForType(long kind) {
    return kindText(kind, "Sublabel");
}

std::string messageNotChargedStringForType(long kind) {
    return kindText(kind, "Subsublabel");
}

std::string buttonTitleForType(long kind) {
    return kindText(kind, "ButtonTitle");
}

Json genericFailedScreenJsonForType(long kind) {
    Json dismiss = {
        {"directive", {{"action", "dismiss"}}},
        {"name", buttonTitleForType(kind)},
        {"prominent", true},
        {"ref", kKLVGenericFailedScreenDismissButtonRef},
    };
    // The button is wrapped in an explicit array, so "buttons" stays a list even with a single
    // entry.
    return Json{
        {"ref", kKLVGenericFailedScreenRef},
        {"type", kKLVGenericFailedScreenType},
        {"supp_info",
         {{kKLVGenericFailedScreenNotChargedKey, messageNotChargedStringForType(kind)},
          {kKLVGenericFailedScreenDeclinedKey, messageDeclinedStringForType(kind)},
          {kKLVGenericFailedScreenImageKey, isWarning(kind)
                                                ? kKLVGenericFailedScreenImageWarning
                                                : kKLVGenericFailedScreenImageUnknown}}},
        {"title", titleForType(kind)},
        {"buttons", Json::array({dismiss})},
    };
}

std::shared_ptr<KLVJSSignupScreen> genericFailedScreenForType(long kind) {
    const Json json = genericFailedScreenJsonForType(kind);
    // The cast gives null when the parsed object is not a signup screen, so callers should check
    // the result.
    return std::dynamic_pointer_cast<KLVJSSignupScreen>(KLVJSSignupScreen::readJson(&json));
}

std::shared_ptr<KLVJSSignupScreen> genericFailedScreen() {
    return genericFailedScreenForType(static_cast<long>(KLVGenericFailedScreenKind::Unknown));
}

} // namespace payment
