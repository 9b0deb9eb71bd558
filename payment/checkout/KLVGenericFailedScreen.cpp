#include "payment/checkout/KLVGenericFailedScreen.h"

#include "platform/foundation/Bundle.h"

#include <filesystem>

namespace payment {
namespace {

bool isWarning(long kind) {
    return kind == static_cast<long>(KLVGenericFailedScreenKind::Warning);
}

// The package strings table; this layer sits below the UI kit that usually reads it.
std::string packageText(const std::string& key) {
    static const platform::Bundle* bundle = []() -> const platform::Bundle* {
        auto path = platform::Bundle::mainBundle().resourcePath() / "KLVSharedResources.bundle";
        std::error_code ec;
        return std::filesystem::is_directory(path, ec) ? new platform::Bundle(path) : nullptr;
    }();
    return bundle ? bundle->localizedString(key, "KLVSharedLocalizable") : key;
}

std::string kindText(long kind, const char* suffix) {
    return packageText(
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
    return std::dynamic_pointer_cast<KLVJSSignupScreen>(KLVJSSignupScreen::readJson(&json));
}

std::shared_ptr<KLVJSSignupScreen> genericFailedScreen() {
    return genericFailedScreenForType(static_cast<long>(KLVGenericFailedScreenKind::Unknown));
}

} // namespace payment
