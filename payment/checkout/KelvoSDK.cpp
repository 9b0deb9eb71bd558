/*
 * Passes the static SDK calls on to the one shared KelvoSDKState, so nothing is stored here and
 * all callers act on the same login and checkout state. Arguments taken by value are moved along,
 * leaving ownership with that object. Two calls do more than forward: the sandbox setter only
 * logs, and the older checkout form adapts its callback before joining the newer one.
 */
#include "payment/checkout/KelvoSDK.h"

namespace payment {

// The argument is ignored, and isSandboxModeEnabled() stays false whatever is passed.
void KelvoSDK::setSandboxModeEnabled(bool) {
    KelvoSDKState::logLine("Sandbox mode is not supported.");
}

bool KelvoSDK::setupWithAPIKey(const std::optional<std::string>& apiKey) {
    return KelvoSDKState::shared().setupWithAPIKey(apiKey);
}

bool KelvoSDK::isLoggedIn() {
    return KelvoSDKState::shared().isLoggedIn();
}

void KelvoSDK::presentLoginFromViewController(ViewControllerPtr presenter, bool animated,
                                              SuccessCompletion completion) {
    KelvoSDKState::shared().presentLoginFromViewController(std::move(presenter), animated,
                                                           std::move(completion));
}

void KelvoSDK::loginWithToken(std::string token, SuccessCompletion completion) {
    KelvoSDKState::shared().loginWithToken(std::move(token), std::move(completion));
}

void KelvoSDK::logoutWithCompletionBlock(SuccessCompletion completion) {
    KelvoSDKState::shared().logoutWithCompletionBlock(std::move(completion));
}

std::shared_ptr<KLVMerchant> KelvoSDK::currentMerchant() {
    return KelvoSDKState::shared().currentMerchant();
}

void KelvoSDK::prepareForCheckout() {
    KelvoSDKState::shared().prepareForCheckout();
}

void KelvoSDK::checkoutWithRequest(std::shared_ptr<KLVCheckoutRequest> request,
                                   ViewControllerPtr presenter, SuccessCompletion completion) {
    // Wrapping the callback as a ResultCompletion selects the overload below, so both forms share
    // one checkout path.
    checkoutWithRequest(std::move(request), std::move(presenter),
                        ResultCompletion([completion](std::shared_ptr<KLVCheckoutResult> result,
                                                      KelvoSDKState::ErrorRef error) {
                            // The wrapper itself is never empty, so a caller's missing callback
                            // must be caught here; calling an empty std::function throws.
                            if (completion) {
                                // A null result counts as failure: the callback then gets false
                                // together with the unchanged error.
                                completion(result && result->success(), error);
                            }
                        }));
}

void KelvoSDK::checkoutWithRequest(std::shared_ptr<KLVCheckoutRequest> request,
                                   ViewControllerPtr presenter, ResultCompletion completion) {
    KelvoSDKState::shared().checkoutWithRequest(std::move(request), std::move(presenter),
                                                std::move(completion));
}

bool KelvoSDK::checkoutInProgress() {
    return KelvoSDKState::shared().checkoutInProgress();
}

void KelvoSDK::presentCheckoutPreferencesFromViewController(ViewControllerPtr presenter,
                                                            bool animated,
                                                            SuccessCompletion completion) {
    KelvoSDKState::shared().presentCheckoutPreferencesFromViewController(
        std::move(presenter), animated, std::move(completion));
}

bool KelvoSDK::isPresentingCheckoutPreferences() {
    return KelvoSDKState::shared().isPresentingCheckoutPreferences();
}

void KelvoSDK::setUINotificationsForReaderStatusEnabled(bool enabled) {
    KelvoSDKState::shared().setUINotificationsForReaderStatusEnabled(enabled);
}

std::optional<std::string> KelvoSDK::bundleVersion() {
    return KelvoSDKState::shared().bundleVersion();
}

// A missing or empty value fails the first check of testSDKIntegration().
std::optional<std::string> KelvoSDK::bundleVersionShortString() {
    return KelvoSDKState::shared().bundleVersionShortString();
}

// Checks go on after a failure so that the log shows them all, except that a missing package
// folder ends the run early. The result is also false while the location service has not yet
// answered.
bool KelvoSDK::testSDKIntegration() {
    return KelvoSDKState::shared().testSDKIntegration();
}

} // namespace payment
