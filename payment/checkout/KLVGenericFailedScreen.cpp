#include "payment/checkout/KLVGenericFailedScreen.h"

namespace payment {
namespace {

struct FailedScreenTexts {
    const char* image;
    const char* title;
    const char* subtitle;
};

FailedScreenTexts textsForKind(long kind) {
    if (kind == static_cast<long>(KLVGenericFailedScreenKind::Warning)) {
        return {kKLVGenericFailedScreenImageWarning, "Payment failed",
                "The payment could not be completed. The card has not been charged."};
    }
    return {kKLVGenericFailedScreenImageUnknown, "Payment status unknown",
            "The payment could not be completed. Please check the transaction history before "
            "charging the card again."};
}

} // namespace

Json genericFailedScreenJsonForType(long kind) {
    const FailedScreenTexts texts = textsForKind(kind);
    Json dismiss = {
        {"ref", kKLVGenericFailedScreenDismissButtonRef},
        {"name", "OK"},
        {"primary", true},
        {"prominent", true},
        {"directive", {{"action", "dismiss"}}},
    };
    return Json{
        {"ref", kKLVGenericFailedScreenRef},
        {"type", kKLVGenericFailedScreenType},
        {"title", texts.title},
        {"subtitle", texts.subtitle},
        {"buttons", Json::array({dismiss})},
        {"supp_info", {{kKLVGenericFailedScreenImageKey, texts.image}}},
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
