#pragma once

#include "payment/checkout/KelvoSDKState.h"
#include "payment/checkout/ZUDLocationManager.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/tests/ReaderManagerFixture.h"
#include "payment/webservice/KLVCheckoutRequest.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "platform/audio/SampleLoopback.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Bundle.h"
#include "platform/location/LocationManager.h"
#include "platform/location/TestLocationProvider.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace payment::test {

// A JSON file under payment/ of the source tree; discarded (not thrown) when it does not parse.
inline nlohmann::json packageFixture(const std::string& relative) {
    std::ifstream in(std::string(TILL_SOURCE_DIR) + "/payment/" + relative);
    return nlohmann::json::parse(in, nullptr, false);
}

// What reached a facade completion, and whether the caller had already got control back.
template <class Result> struct Answer {
    int calls = 0;
    bool onMainQueue = false;
    Result result{};
    std::optional<platform::Error> error;
};

template <class Result> auto into(Answer<Result>& answer) {
    return [&answer](Result result, const std::optional<platform::Error>& error) {
        ++answer.calls;
        answer.onMainQueue = platform::mainQueue().isCurrent();
        answer.result = std::move(result);
        answer.error = error;
    };
}

using CheckoutAnswer = Answer<std::shared_ptr<KLVCheckoutResult>>;

// A sale of 10 EUR for a coffee, known to the till as "sale-7".
inline std::shared_ptr<KLVCheckoutRequest> coffeeCheckoutRequest() {
    auto made = KLVCheckoutRequest::requestWithTotal(Decimal::fromInteger(10), "Coffee", "eur");
    made->setForeignTransactionID("sale-7");
    return made;
}

// What the facade works with in a test, beside the web service and the main queue's loop that
// the test brings: a reader manager without a reader (the merchant allows the DEZ+ reader),
// the payment and location managers, a location the system allows, and a host app named
// "com.example.till". The screens are the test's.
class KelvoSDKServices {
public:
    using Screens = std::function<std::shared_ptr<KLVCheckoutScreens>()>;

    // `advance` moves the test's virtual clock: the allowed readers settle before the payment
    // manager is made.
    void startServices(NRVCashierWebService& webService, Screens screens,
                       const std::function<void(platform::Duration)>& advance) {
        webService_ = &webService;
        screens_ = std::move(screens);
        platform::location::LocationManager::setBackend(locationProvider);
        locationProvider->presetAuthorizationStatus(
            platform::location::AuthorizationStatus::AuthorizedWhenInUse);
        readerManager = harness.create(pinPlus.get(), nullptr);
        harness.centre.post(readerMaskNotification(1ul, std::any(std::string("M-1"))));
        advance(std::chrono::milliseconds(400));
        paymentManager = ZUDPaymentManager::create({readerManager.get(), &webService, nullptr});
        locationManager = ZUDLocationManager::create(webService);
        std::ofstream(harness.scratch.path / "Info.json")
            << R"({"identifier": "com.example.till"})";
        state = makeState(std::filesystem::path(TILL_SOURCE_DIR) /
                          "resources/KLVSharedResources.bundle");
    }

    std::shared_ptr<KelvoSDKState> makeState(const std::filesystem::path& packageFolder) {
        return KelvoSDKState::create(
            {webService_, [this]() -> ZUDReaderManager& { return *readerManager; },
             [this]() -> ZUDPaymentManager& { return *paymentManager; },
             [this]() -> ZUDLocationManager& { return *locationManager; },
             [this] { return screens_(); },
             std::make_shared<platform::Bundle>(harness.scratch.path),
             std::make_shared<platform::Bundle>(packageFolder, std::vector<std::string>{"en"}),
             [this] {
                 return soundDevice;
             }});
    }

    ManagerHarness harness;
    std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics =
        std::make_shared<KLVPinPlusReaderQualityIndicatorManager>();
    std::unique_ptr<KLVPinPlusReader> pinPlus = KLVPinPlusReader::create(
        KLVCommandManager::create(std::make_shared<KLVTransportRegistry>(), statistics), statistics,
        &harness.session);
    std::shared_ptr<platform::location::TestLocationProvider> locationProvider =
        std::make_shared<platform::location::TestLocationProvider>();
    // The sound device the integration check opens: one end of a loopback, or none.
    platform::audio::SampleLoopback soundLine;
    std::shared_ptr<platform::audio::AudioBackend> soundDevice = soundLine.hostEnd();
    std::shared_ptr<ZUDReaderManager> readerManager;
    std::shared_ptr<ZUDPaymentManager> paymentManager;
    std::shared_ptr<ZUDLocationManager> locationManager;
    std::shared_ptr<KelvoSDKState> state;

private:
    NRVCashierWebService* webService_ = nullptr;
    Screens screens_;
};

} // namespace payment::test
