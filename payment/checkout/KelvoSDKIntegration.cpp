#include "payment/checkout/KelvoSDKState.h"

#include "payment/ReaderManager/PinPlusReader/transports/audio/SonavexGraph.h"
#include "platform/audio/AudioFormat.h"
#include "platform/location/LocationManager.h"
#include "platform/ui/Image.h"

#include <filesystem>

namespace payment {
namespace {

// The platform permissions the package asks for, with the texts the host app gives for them.
constexpr const char* kUsageDescriptionKeys[] = {"NSLocationWhenInUseUsageDescription",
                                                 "NSBluetoothPeripheralUsageDescription",
                                                 "NSMicrophoneUsageDescription"};

// The tone modem's graph made and started at the audio path's rate and block size, without
// a stream: its tables are computed and its block accepted.
bool signalGraphRuns() {
    struct Silent final : SonavexGraph::Receiver {
        void receiveSymbol(const std::string&) override {}
        void receivePrint(const std::string&) override {}
    } receiver;
    SonavexGraph graph(receiver);
    return graph
        .dsp(static_cast<float>(platform::audio::standardSampleRate),
             platform::audio::standardFramesPerBlock)
        .ok();
}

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

// The platform checks as they apply here: the tone modem's signal graph is built into the
// program but must accept the audio path's blocks, the sound device must open, and the
// location service must have answered and be reachable.
bool KelvoSDKState::platformChecks() const {
    bool passed = integrationCheck("Loading Sonavex resources", signalGraphRuns());
    Json info = hostAppInfo();
    bool described = true;
    for (const char* key : kUsageDescriptionKeys) {
        auto found = info.find(key);
        described &= found != info.end() && found->is_string();
    }
    passed &=
        integrationCheck("Loading required INFO Plist values (usage descriptions)", described);
    passed &= integrationCheck("Loading class from AVFoundation", soundDeviceOpens());
    passed &= locationServiceCheck();
    return passed;
}

// Until the location service has answered, nobody knows whether it is reachable: the check
// says so and does not pass.
bool KelvoSDKState::locationServiceCheck() const {
    using platform::location::AuthorizationStatus;
    const auto status = platform::location::LocationManager::authorizationStatus();
    if (status == AuthorizationStatus::NotDetermined) {
        logLine("Loading class from MapKit: not yet known (the location service has not "
                "answered)");
        return false;
    }
    return integrationCheck("Loading class from MapKit", status != AuthorizationStatus::Restricted);
}

bool KelvoSDKState::soundDeviceOpens() const {
    auto backend = environment_.audioBackend ? environment_.audioBackend() : nullptr;
    return backend && backend->openStream(platform::audio::StreamFormat::int16Mono(), {}).ok();
}

} // namespace payment
