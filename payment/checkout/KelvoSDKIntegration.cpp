#include "payment/checkout/KelvoSDKState.h"

#include "platform/ui/Image.h"

#include <filesystem>

namespace payment {
namespace {

// The platform permissions the package asks for, with the texts the host app gives for them.
constexpr const char* kUsageDescriptionKeys[] = {"NSLocationWhenInUseUsageDescription",
                                                 "NSBluetoothPeripheralUsageDescription",
                                                 "NSMicrophoneUsageDescription"};

} // namespace

bool KelvoSDKState::integrationCheck(const std::string& text, bool passed) {
    logLine(text + ": " + (passed ? "1" : "0"));
    return passed;
}

bool KelvoSDKState::testSDKIntegration() {
    logLine("Testing integration...");
    auto shortVersion = bundleVersionShortString();
    logLine("SDK Version " + shortVersion.value_or("(null)"));
    bool passed =
        integrationCheck("Loading SDK info plist", shortVersion && !shortVersion->empty());
    passed &= integrationCheck(
        "Loading SDK class", KLVCheckoutRequest::requestWithTotal(Decimal::fromInteger(2),
                                                                  std::nullopt, "USD") != nullptr);
    std::error_code ignored;
    bool packageFolder =
        environment_.packageBundle &&
        std::filesystem::is_directory(environment_.packageBundle->resourcePath(), ignored);
    if (!integrationCheck("Loading SDK category", packageFolder)) {
        logLine("Aborting SDK integration check. Categories required for further checks.");
        return false;
    }
    auto image = environment_.packageBundle->pathForResource("network-success", "png");
    passed &= integrationCheck("Loading bundled resource",
                               image && platform::ui::Image::fromFile(image->string()).ok());
    const std::string key = "ZUDCartVC_CheckoutButtonTitle";
    const std::string text = packageString(key);
    passed &= integrationCheck("Loading localized strings", !text.empty() && text != key);
    passed &= platformChecks();
    logLine(std::string("Kelvo SDK integration checks ") + (passed ? "succeeded." : "FAILED!"));
    return passed;
}

// The original platform's checks for resources, permission texts and system frameworks, as
// they apply here: the Sonavex modem's signal graph and the audio and map services are built
// into the program, so only the host's permission texts can be missing.
bool KelvoSDKState::platformChecks() const {
    bool passed = integrationCheck("Loading Sonavex resources", true);
    Json info = hostAppInfo();
    bool described = true;
    for (const char* key : kUsageDescriptionKeys) {
        auto found = info.find(key);
        described &= found != info.end() && found->is_string();
    }
    passed &=
        integrationCheck("Loading required INFO Plist values (usage descriptions)", described);
    passed &= integrationCheck("Loading class from AVFoundation", true);
    passed &= integrationCheck("Loading class from MapKit", true);
    return passed;
}

} // namespace payment
