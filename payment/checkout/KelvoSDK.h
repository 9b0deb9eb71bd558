#pragma once

#include "payment/checkout/KLVCheckoutResult.h"
#include "payment/checkout/KLVKelvoSDKError.h"
#include "payment/checkout/KLVMerchant.h"
#include "payment/checkout/KelvoSDKState.h"
#include "payment/webservice/KLVCheckoutRequest.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// The public entry of the card-payment package: set up once with the integrator's key, log the
// merchant in and out, run checkouts and show the checkout preferences. Class-level operations
// only; they forward to the process's KelvoSDKState. Callbacks arrive on the main queue.
class KelvoSDK {
public:
    using SuccessCompletion = KelvoSDKState::SuccessCompletion;
    using ResultCompletion = KelvoSDKState::ResultCompletion;
    using ViewControllerPtr = platform::ui::ViewController::Ptr;

    KelvoSDK() = delete;

    static bool isSandboxModeEnabled() { return false; }
    static void setSandboxModeEnabled(bool enabled);
    static bool setupWithAPIKey(const std::optional<std::string>& apiKey);
    static bool isLoggedIn();
    static void presentLoginFromViewController(ViewControllerPtr presenter, bool animated,
                                               SuccessCompletion completion);
    static void loginWithToken(std::string token, SuccessCompletion completion);
    static void logoutWithCompletionBlock(SuccessCompletion completion);
    static std::shared_ptr<KLVMerchant> currentMerchant();
    static void prepareForCheckout();
    // The older form: only whether the checkout succeeded.
    static void checkoutWithRequest(std::shared_ptr<KLVCheckoutRequest> request,
                                    ViewControllerPtr presenter, SuccessCompletion completion);
    static void checkoutWithRequest(std::shared_ptr<KLVCheckoutRequest> request,
                                    ViewControllerPtr presenter, ResultCompletion completion);
    static bool checkoutInProgress();
    static void presentCheckoutPreferencesFromViewController(ViewControllerPtr presenter,
                                                             bool animated,
                                                             SuccessCompletion completion);
    static bool isPresentingCheckoutPreferences();
    static void setUINotificationsForReaderStatusEnabled(bool enabled);
    static std::optional<std::string> bundleVersion();
    static std::optional<std::string> bundleVersionShortString();
    static bool testSDKIntegration();
};

} // namespace payment
