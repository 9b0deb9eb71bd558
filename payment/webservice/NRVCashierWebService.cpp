/*
 * Holds the merchant's session and builds parameter sets that calls share. A non-empty access
 * token is what counts as logged in; the token and the price formatter are read under one mutex.
 * When an error notification carries an invalid-token error, the observer set up in the
 * constructor clears the session and then announces it, while loggedInOrFail posts the same
 * announcement for a call made without a token.
 */
#include "payment/webservice/NRVCashierWebService.h"

#include "payment/model/HashValue.h"
#include "payment/model/JsonAccess.h"
#include "payment/webservice/CurrentLocale.h"
#include "payment/webservice/JSONRPCConstants.h"
#include "payment/webservice/NRVCashierWebServiceConstants.h"
#include "payment/webservice/WebServiceAnswer.h"
#include "payment/webservice/WebServiceErrors.h"

#include <any>
#include <ctime>

namespace payment {

using platform::Error;

NRVCashierWebService& NRVCashierWebService::defaultService() {
    // Allocated and never deleted, so the destructor does not run at process exit, when callbacks
    // may still reach the instance.
    static NRVCashierWebService* service = new NRVCashierWebService();
    return *service;
}

NRVCashierWebService::NRVCashierWebService()
    : configuration_(KLVCashierWebServiceConfiguration::webServiceConfigurationForProductionEnv()),
      settingsWriter_(newSettingsWriter(*this)) {
    // The callback holds a bare this, which is why the destructor has to remove the observer.
    errorObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        JSONRPCServerErrorNotification, [this](const platform::Notification& notification) {
            jsonErrorNotification(notification);
        });
    setCurrentWebServiceConfiguration(configuration_);
}

NRVCashierWebService::~NRVCashierWebService() {
    platform::NotificationCenter::defaultCenter().removeObserver(errorObserver_);
}

void NRVCashierWebService::setCurrentWebServiceConfiguration(
    const KLVCashierWebServiceConfiguration& configuration) {
    configuration_ = configuration;
    useEnvironment(configuration_);
}

std::optional<std::string> NRVCashierWebService::accessToken() const {
    std::lock_guard lock(mutex_);
    return accessToken_;
}

void NRVCashierWebService::setAccessToken(std::optional<std::string> token) {
    std::lock_guard lock(mutex_);
    accessToken_ = std::move(token);
}

std::shared_ptr<const NRVCurrencyFormatter> NRVCashierWebService::priceFormatter() const {
    std::lock_guard lock(mutex_);
    return priceFormatter_;
}

void NRVCashierWebService::invalidateLogin() {
    userDefaults_.reset();
    accountDetails_.reset();
    // setAccessToken locks mutex_ itself and std::mutex is not recursive, so invalidateLogin must
    // not be called with the lock held.
    setAccessToken(std::nullopt);
}

void NRVCashierWebService::postInvalidTokenNotification() {
    platform::NotificationCenter::defaultCenter().post(kNRVWebServiceTokenInvalidatedNotification);
}

std::string NRVCashierWebService::checkoutTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    long offset = local.tm_gmtoff;
    if (offset == 0) {
        return "GMT";
    }
    char text[48] = {};
    // The sign is dropped before dividing so that it is printed only once: 19800 seconds give 330
    // minutes and "GMT+05:30", -12600 give 210 and "GMT-03:30".
    long minutes = (offset < 0 ? -offset : offset) / 60;
    std::snprintf(text, sizeof text, "GMT%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return text;
}

void NRVCashierWebService::jsonErrorNotification(const platform::Notification& notification) {
    auto entry = notification.userInfo.find(JSONRPCErrorJSONObjectKey);
    // The pointer form of any_cast yields null for another type instead of throwing, so a
    // notification without an Error is ignored.
    const Error* error =
        entry == notification.userInfo.end() ? nullptr : std::any_cast<Error>(&entry->second);
    if (error && cashierWebService::isInvalidAccessTokenError(*error)) {
        // Cleared before the post, so that listeners find the merchant already logged out.
        invalidateLogin();
        postInvalidTokenNotification();
    }
}

bool NRVCashierWebService::loggedInOrFail(const std::function<void(const Error&)>& fail) {
    if (isLoggedIn()) {
        return true;
    }
    if (fail) {
        fail(cashierWebService::invalidAccessTokenError());
    }
    postInvalidTokenNotification();
    return false;
}

// While logged out the token goes in as empty text, so the login guard belongs before this.
NamedParameters NRVCashierWebService::tokenParameters() const {
    return {{kKLVKeyAccessToken, Value(currentAccessToken())},
            {kKeyLocationDictionary, Value(locationDictionary())}};
}

NamedParameters NRVCashierWebService::deviceContext() const {
    NamedParameters parameters{{kKeyLocationDictionary, Value(locationDictionary())}};
    addApps(parameters);
    return parameters;
}

// Writes into the caller's set, replacing entries under these three keys and leaving the others.
void NRVCashierWebService::addApps(NamedParameters& parameters) {
    parameters[kKeyApplicationDict] = Value(appDict());
    parameters[kKeyHostApp] = Value(hostAppDict());
    parameters[kKeyDeviceDictionary] = Value(deviceDict());
}

void NRVCashierWebService::addLanguagePair(NamedParameters& parameters) {
    parameters[kKeyLanguage] = Value(CurrentLocale::klv_preferredLanguage());
    parameters[kKeyLocale] = Value(CurrentLocale::current().identifier);
}

} // namespace payment
