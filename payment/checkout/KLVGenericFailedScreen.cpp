#include "payment/checkout/KLVGenericFailedScreen.h"

namespace payment {
namespace {

struct FailedScreenTexts {
    const char* image;
    const char* title;
    const char* declined;
    const char* notCharged;
};

FailedScreenTexts textsForKind(long kind) {
    if (kind == static_cast<long>(KLVGenericFailedScreenKind::Warning)) {
        return {kKLVGenericFailedScreenImageWarning, "Payment failed",
                "The payment could not be completed.", "The card has not been charged."};
    }
    return {kKLVGenericFailedScreenImageUnknown, "Payment status unknown",
            "The payment could not be completed.",
            "Please check the transaction history before charging the card again."};
}

} // namespace

Json genericFailedScreenJsonForType(long kind) {
    const FailedScreenTexts texts = textsForKind(kind);
    Json dismiss = {
        {"directive", {{"action", "dismiss"}}},
        {"name", "OK"},
        {"prominent", true},
        {"ref", kKLVGenericFailedScreenDismissButtonRef},
    };
    return Json{
        {"ref", kKLVGenericFailedScreenRef},
        {"type", kKLVGenericFailedScreenType},
        {"supp_info",
         {{kKLVGenericFailedScreenNotChargedKey, texts.notCharged},
          {kKLVGenericFailedScreenDeclinedKey, texts.declined},
          {kKLVGenericFailedScreenImageKey, texts.image}}},
        {"title", texts.title},
        {"buttons", Json::array({dismiss})},
    };
}

std::shared_ptr<KLVJSSignupScreen> genericFailedScreenForType(long kind) {
    const Json json = genericFailedScreenJsonForType(kind);
    return std::dynamic_pointer_cast<KLVJSSignupScreen>(KLVJSSignupScreen::readJson(&json));
}

std::shared_ptr<KLVJSSignupScreen> genericFailedScreen() {
    return genericFailedScreenForType(static_cast<long>(KLVGenericFailedScreenKind::Unknown));
}

} // namespace payment
