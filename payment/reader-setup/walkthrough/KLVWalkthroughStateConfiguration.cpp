/*
 * Supplies button titles for the walkthrough's actions and the support phone details of the
 * merchant's account. The account is fetched through a replaceable source on each query, so a
 * newly set source takes effect with the next call.
 */
#include "payment/reader-setup/walkthrough/KLVWalkthroughStateConfiguration.h"

#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/screens/KLVWalkthroughImages.h"
#include "payment/webservice/NRVCashierWebService.h"

namespace payment {

std::optional<std::string>
KLVWalkthroughStateConfiguration::defaultLocalizedTitleForAction(unsigned action, unsigned state) {
    const char* key = nullptr;
    switch (action) {
    case KLVWalkthroughButtonActionConnect:
        key = "PinPlusSetupButtonConnect";
        break;
    case KLVWalkthroughButtonActionCallSupport:
        key = "PinPlusSetupButtonCallSupport";
        break;
    case KLVWalkthroughButtonActionRescan:
        // Rescanning is worded by state: after devices were found (2) it is a rescan, after an
        // error such as nothing found (6) it is a retry.
        key = state == KLVWalkthroughStateDevicesFound ? "PinPlusSetupButtonRescan"
                                                       : "kelvo_button_retry";
        break;
    case KLVWalkthroughButtonActionRetryConnect:
        key = "PinPlusSetupButtonRetry";
        break;
    case KLVWalkthroughButtonActionDone:
        key = "Done";
        break;
    default:
        // No action (0) and unknown numbers have no title.
        return std::nullopt;
    }
    return KLVSharedLocalizedString(std::string(key));
}

bool KLVWalkthroughStateConfiguration::isLargeWindow() {
    return walkthroughIsLargeWindow();
}

namespace {

KLVWalkthroughStateConfiguration::AccountDetailsSource& accountDetailsSource() {
    // A function-local static is built on first use, so the setter and the reader share one object
    // whatever the initialisation order.
    static KLVWalkthroughStateConfiguration::AccountDetailsSource source;
    return source;
}

std::shared_ptr<KLVJSAccountDetails> accountDetails() {
    const auto& source = accountDetailsSource();
    // An empty source falls back to the web service, so setting an empty function restores the
    // default.
    return source ? source() : NRVCashierWebService::defaultService().accountDetails();
}

} // namespace

void KLVWalkthroughStateConfiguration::setAccountDetailsSource(AccountDetailsSource source) {
    accountDetailsSource() = std::move(source);
}

std::optional<platform::URL> KLVWalkthroughStateConfiguration::supportPhoneURL() {
    const auto details = accountDetails();
    return details ? details->supportPhoneNumberURL() : std::nullopt;
}

std::string KLVWalkthroughStateConfiguration::supportPhoneNumber() {
    const auto details = accountDetails();
    return details ? details->supportPhoneNumberDisplayString() : std::string();
}

} // namespace payment
