/*
 * Turns an error into alert texts in two steps: textsFor picks one source for the title and one
 * for the message, and resolve turns a source into a string. A Default source, or a server text
 * that is absent, ends at the package's default key. The title and the message each go through
 * both steps on their own, and showStandardAlertView builds the alert from the two results.
 */
#include "payment/NRVUIElements/ErrorAlertLocalization.h"

#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/model/JsonAccess.h"
#include "payment/webservice/JSONRPCConstants.h"
#include "payment/webservice/WebServiceErrors.h"
#include "platform/foundation/Bundle.h"
#include "platform/net/HttpsClient.h"

#include <optional>

namespace payment {

namespace {

namespace ws = cashierWebService;

inline constexpr const char* kDataManagerErrorDomain = "com.kelvo.datamanager.errorDomain";
inline constexpr long kDataManagerLoginErrorCode = 100;
inline constexpr const char* kDefaultTitleKey = "JSONRPCErrorTitleDefault";
inline constexpr const char* kDefaultMessageKey = "JSONRPCErrorMessageDefault";

// Where a text comes from: a package key, the back end's data, or the default.
struct TextSource {
    // Default is the initial kind, so an empty {} in the rules below stands for the default text.
    // The key is read for PackageKey and HostAppKey alone.
    enum class Kind { Default, PackageKey, HostAppKey, Server } kind = Kind::Default;
    std::string key;
};

struct AlertTexts {
    TextSource title;
    TextSource message;
};

AlertTexts package(const char* title, const char* message) {
    return {{TextSource::Kind::PackageKey, title}, {TextSource::Kind::PackageKey, message}};
}

AlertTexts paymentManagerTexts(long code) {
    switch (code) {
    case ZUDPaymentManagerErrorLuhnCheckFailed:
        return package("ZUDPaymentManagerAlertTitleSwipedCardInvalidNumber",
                       "ZUDPaymentManagerAlertMessageSwipedCardInvalidNumber");
    case ZUDPaymentManagerErrorLuhnCheckFailedManualEntry:
        // The message of a mistyped card number is the host app's own text.
        return {
            {TextSource::Kind::PackageKey, "ZUDPaymentManagerAlertTitleManualCardInvalidNumber"},
            {TextSource::Kind::HostAppKey, "ZUDPaymentManagerAlertMessageManualCardInvalidNumber"}};
    case ZUDPaymentManagerErrorCardExpired:
        return package("ZUDPaymentManagerAlertTitleSwipedCardExpired",
                       "ZUDPaymentManagerAlertMessageSwipedCardExpired");
    case ZUDPaymentManagerErrorCardExpiredManualEntry:
        return package("ZUDPaymentManagerAlertTitleManualCardExpired",
                       "ZUDPaymentManagerAlertMessageManualCardExpired");
    // A code without texts of its own gets the default title and message; the server's data is not
    // consulted for this domain.
    default:
        return {};
    }
}

// The table of rules, first match decides.
AlertTexts textsFor(const platform::Error& error) {
    const TextSource server{TextSource::Kind::Server, {}};
    // Tested ahead of the domain rules, so a maintenance error gets the service-unavailable texts
    // whatever its domain.
    if (ws::isServerMaintenanceError(error)) {
        return package("kelvo_service_unavailable_title", "kelvo_service_unavailable_message");
    }
    if (error.domain == platform::urlErrorDomain) {
        return package("ConnectionErrorAlertTitle", "ConnectionErrorAlertMessage");
    }
    if (error.is(kDataManagerErrorDomain, kDataManagerLoginErrorCode)) {
        return package("LoginErrorAlertTitle", "LoginErrorAlertMessage");
    }
    if (error.domain == ZUDPaymentManagerErrorDomain) {
        return paymentManagerTexts(error.code);
    }
    if (error.domain == JSONReaderErrorDomain || error.domain == NRVCashierDefaultErrorDomain) {
        return {};
    }
    // Takes the title from the server but leaves the message at the default. It has to stand
    // before the last rule, which would show the server's message too.
    if (ws::isTokenExpiredError(error)) {
        return {server, {}};
    }
    // Keeps this one code of the domain on the default texts; without the rule it would fall
    // through to the server's.
    if (error.is(NRVJSONWebServiceErrorDomain, NRVJSONWebServiceErrorCodeInvalidParameters)) {
        return {};
    }
    // Any error not matched above, one of an unknown domain included, tries the server's texts.
    // Title and message fall back separately: data with just a "message" shows it under the
    // default title.
    return {server, server};
}

std::string resolve(const TextSource& source, const platform::Error& error, const char* serverKey,
                    const char* defaultKey) {
    switch (source.kind) {
    case TextSource::Kind::PackageKey:
        return KLVSharedLocalizedString(source.key);
    case TextSource::Kind::HostAppKey:
        return platform::Bundle::mainBundle().localizedString(source.key);
    case TextSource::Kind::Server:
        // Both the data dictionary and a string under serverKey must be present; if either is
        // missing, the break leads to the default text.
        if (auto data = ws::dataDict(error)) {
            if (auto text = stringForKey(*data, serverKey)) {
                return *text;
            }
        }
        break;
    case TextSource::Kind::Default:
        break;
    }
    return KLVSharedLocalizedString(std::string(defaultKey));
}

} // namespace

std::string alertTitle(const platform::Error& error) {
    return resolve(textsFor(error).title, error, "title", kDefaultTitleKey);
}

std::string alertMessage(const platform::Error& error) {
    // The text is resolved first and compared afterwards, so the two internal strings are replaced
    // whichever source supplied them.
    std::string message = resolve(textsFor(error).message, error, "message", kDefaultMessageKey);
    // The JSON-RPC client's internal wording means nothing to a merchant.
    if (message == JSONRPCConversionErrorString || message == JSONRPCFormatErrorString) {
        return KLVSharedLocalizedString(std::string(kDefaultMessageKey));
    }
    return message;
}

platform::ui::AlertView::Ptr
showStandardAlertView(const platform::Error& error,
                      std::weak_ptr<platform::ui::AlertViewDelegate> delegate, int tag) {
    // Checked before an alert exists, so the delegate hears nothing of this error and callers must
    // be ready for null.
    if (ws::isInvalidAccessTokenError(error)) {
        return nullptr;
    }
    auto alert =
        platform::ui::AlertView::create(alertTitle(error), alertMessage(error), std::move(delegate),
                                        KLVSharedLocalizedString(std::string("OK")));
    // Set before show(), so the tag is in place by the time a tap can reach the delegate.
    if (tag != kStandardAlertNoTag) {
        alert->setTag(tag);
    }
    alert->show();
    return alert;
}

} // namespace payment
