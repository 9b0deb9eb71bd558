/*
 * Turns a payment into the URL that opens the merchant app, parses such a URL back into a payment,
 * and reports the outcome on the caller's callback URLs. Both factories end in
 * paymentRequestWithAmount, so a parsed request passes the same checks as one built from values.
 * URLs grow as optional text, one parameter after another, and once the text is none it stays
 * none. Status, message and transaction code must be set before a callback is opened, because the
 * callback URL is built from the fields at that moment.
 */
#include "payment/checkout/KLVPaymentRequest.h"

#include "payment/checkout/KLVCallbackScheme.h"
#include "payment/checkout/KLVMerchantAppURL.h"
#include "payment/checkout/KLVPaymentRequestConstants.h"
#include "payment/model/Keyword.h"
#include "payment/webservice/KLVCheckoutRequest.h"
#include "payment/webservice/SecretMask.h"
#include "payment/webservice/URLExtensions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/URLOpener.h"
#include "platform/ui/AlertView.h"

#include <cstdio>

namespace payment {

namespace {

// Guards storeURL, which all requests in the process share.
std::mutex storeMutex;
std::string storeURL = "appstream://com.kelvo.merchant";

// None counts as a failure to open, so the result of a URL builder can be passed straight in.
bool openURL(const std::optional<platform::URL>& url) {
    return url && platform::URLOpener::shared().openURL(*url);
}

std::optional<platform::URL> urlFromText(const std::optional<std::string>& text) {
    return text ? platform::URL::fromString(*text) : std::nullopt;
}

// Each parameter is its own append, so each lands after the ones before it.
void appendParameter(std::optional<std::string>& url, std::string_view name,
                     const std::string& value) {
    // Skipping a missing URL lets a chain of appends run without a check after each one.
    if (url) {
        url = KLVURLByAppendingParameterName(*url, std::string(name), value);
    }
}

void appendIfNotEmpty(std::optional<std::string>& url, std::string_view name,
                      const std::string& value) {
    if (!value.empty()) {
        appendParameter(url, name, value);
    }
}

// Status 6 gives "success", 1 gives "invalidstate", and 0 and 2 to 5 give "failed". Other numbers,
// such as 7 or -1, give none, and the callback then carries no status. A new request starts at 0,
// so an outcome that was not set reads as failed.
std::optional<std::string> statusText(int32_t status) {
    if (status == kKLVPaymentRequestStatusSuccess) {
        return std::string(KLVPaymentRequestStatusSuccess);
    }
    if (status == kKLVPaymentRequestStatusInvalidState) {
        return std::string(KLVPaymentRequestStatusInvalidState);
    }
    if (status == 0 || (status >= 2 && status <= 5)) {
        return std::string(KLVPaymentRequestStatusFailed);
    }
    return std::nullopt;
}

// Counts UTF-8 code points by skipping continuation bytes, whose top bits are 10. "€UR" has five
// bytes but counts as three characters.
size_t characterCount(const std::string& text) {
    size_t count = 0;
    for (unsigned char byte : text) {
        count += (byte & 0xC0) != 0x80;
    }
    return count;
}

// Removing one occurrence can join two pieces into a new one; none is left at the end, so a tag
// keeps its key when it travels in a launch URL and is read back.
std::string withoutTagPrefix(const std::string& key) {
    std::string bare;
    for (char c : key) {
        bare += c;
        // Testing after each character also catches a prefix formed by an earlier cut.
        // "klvprtklvprtag-ag-x" shrinks to "klvprt" at the first match, grows to "klvprtag-", is
        // cut to nothing, and ends as "x".
        if (bare.ends_with(kKLVPaymentRequestTagPrefix)) {
            bare.resize(bare.size() - kKLVPaymentRequestTagPrefix.size());
        }
    }
    return bare;
}

std::string packageText(const std::string& key) {
    return platform::Bundle::mainBundle().localizedString(key);
}

// Two absent URLs are equal and an absent one differs from a present one; otherwise the absolute
// text decides.
bool sameURL(const std::optional<platform::URL>& a, const std::optional<platform::URL>& b) {
    return a.has_value() == b.has_value() && (!a || a->absoluteString() == b->absoluteString());
}

} // namespace

std::optional<std::string> KLVStringFromDictForKey(const Json& dictionary, const std::string& key) {
    if (!dictionary.is_object()) {
        return std::nullopt;
    }
    auto found = dictionary.find(key);
    // Other types are not converted: for {"a": 5} the key "a" gives none.
    if (found == dictionary.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

// Asks for the plain scheme only; the test, beta and alpha schemes are not tried.
bool KLVPaymentRequest::canOpenKelvoMerchantApp() {
    auto url = platform::URL::fromString(std::string(kKLVMerchantAppScheme));
    return url && platform::URLOpener::shared().canOpenURL(*url);
}

bool KLVPaymentRequest::showKelvoMerchantInAppStore() {
    return openURL(platform::URL::fromString(merchantAppStoreURL()));
}

std::string KLVPaymentRequest::merchantAppStoreURL() {
    // The text is copied while the lock is held, so another thread may replace it right
    // afterwards.
    std::lock_guard lock(storeMutex);
    return storeURL;
}

void KLVPaymentRequest::setMerchantAppStoreURL(std::string url) {
    std::lock_guard lock(storeMutex);
    storeURL = std::move(url);
}

KLVPaymentRequest::Ptr KLVPaymentRequest::paymentRequestWithAmount(
    const std::optional<Decimal>& amount, const std::string& currency,
    const std::optional<std::string>& title, const std::string& affiliateKey) {
    // Callers must expect null. Nothing here checks that the currency exists: "EU" is refused for
    // its length, "XYZ" is not.
    if (!isReasonableAmount(amount) || characterCount(currency) != 3 || affiliateKey.empty()) {
        return nullptr;
    }
    auto request = std::make_shared<KLVPaymentRequest>();
    request->setAmount(amount);
    request->setCurrencyCode(currency);
    request->setTitle(title);
    request->setAffiliateKey(affiliateKey);
    request->setCreationDate(std::chrono::system_clock::now());
    return request;
}

// The reverse of launchURLText. Null means that the URL is for another scheme or host, that
// paymentRequestWithAmount refused a value, or that a callback's scheme is not allowed.
KLVPaymentRequest::Ptr KLVPaymentRequest::paymentRequestWithURL(const platform::URL& url) {
    auto query = KLVMerchantAppQuery(url, kKLVPaymentRequestHost);
    if (!query) {
        return nullptr;
    }
    auto value = [&](const std::string& name) {
        return KLVQueryValue(*query, name);
    };
    auto amountText = value("amount");
    // Missing or empty text becomes none, which isReasonableAmount refuses in the next step.
    auto amount = amountText && !amountText->empty() ? Decimal::parse(*amountText) : std::nullopt;
    auto request = paymentRequestWithAmount(amount, value("currency").value_or(""), value("title"),
                                            value("affiliate-key").value_or(""));
    if (!request) {
        return nullptr;
    }
    auto success = urlFromText(value("callbacksuccess"));
    auto failure = urlFromText(value("callbackfail"));
    // One disallowed scheme rejects the whole request instead of dropping that callback. Callback
    // text that yields no URL counts as absent and passes.
    for (const auto& callback : {success, failure}) {
        if (callback && !KLVIsAllowedCallbackScheme(callback->scheme())) {
            return nullptr;
        }
    }
    request->setCallbackURLSuccess(success);
    request->setCallbackURLFailure(failure);
    // Absent values are stored as empty text, which the URL builders leave out again.
    request->setReceiptEmailAddress(value("receipt-email").value_or(""));
    request->setReceiptPhoneNumber(value("receipt-mobilephone").value_or(""));
    request->setForeignTransactionID(value("foreign-tx-id").value_or(""));
    for (const auto& [name, tag] : *query) {
        if (name.starts_with(kKLVPaymentRequestTagPrefix)) {
            // The name still carries the prefix here and addTag cuts it off: "klvprtag-order" with
            // value "7" is stored as "order" with "7".
            request->addTag(tag, name);
        }
    }
    if (asciiLowercased(value("skip-screen-success").value_or("")) == "1") {
        // The bit is or-ed in to keep other options. Any value except "1" leaves it unset.
        request->setSkipScreenOptions(request->skipScreenOptions() | KLVSkipScreenOptionSuccess);
    }
    return request;
}

// None, zero and negative amounts are refused; there is no upper limit at this level.
bool KLVPaymentRequest::isReasonableAmount(const std::optional<Decimal>& amount) {
    return amount && *amount > Decimal();
}

void KLVPaymentRequest::handleRejection() {
    // Status and message come before the callback, which is built from both. As the status is not
    // success, the failure callback is the one used.
    setRequestStatus(kKLVPaymentRequestStatusInvalidState);
    std::string message = packageText("AppSwitchCanNotAcceptCheckoutMessage");
    setCallBackMessage(message);
    // This is false when there is no failure callback, its scheme is not allowed, or the opener
    // refuses. Only then is the user told by an alert, so the rejection is not reported twice.
    if (openCallbackURLWithStatus()) {
        return;
    }
    platform::ui::AlertView::create(packageText("AppSwitchCanNotAcceptCheckoutTitle"), message, {},
                                    packageText("OK"))
        ->show();
}

void KLVPaymentRequest::addTag(const std::string& value, const std::string& key) {
    // An empty value is ignored and does not remove an existing tag with that key.
    if (value.empty() || key.empty()) {
        return;
    }
    std::string bare = withoutTagPrefix(key);
    // Creating the dictionary and writing to it share one lock, so two threads adding the first
    // tags both keep theirs. The same bare key replaces the earlier value: "klvprtag-id" and "id"
    // are one entry.
    std::lock_guard lock(mutex_);
    if (!tagDict_) {
        tagDict_.emplace();
    }
    (*tagDict_)[bare] = value;
}

std::optional<KLVPaymentRequest::Tags> KLVPaymentRequest::tagsDictionary() const {
    return tagDict();
}

std::optional<KLVPaymentRequest::Tags> KLVPaymentRequest::tagDictionaryWithPrefix() const {
    auto tags = tagDict();
    // An empty dictionary gives none as well, so launchURLText needs no separate test for it.
    if (!tags || tags->empty()) {
        return std::nullopt;
    }
    Tags prefixed;
    for (const auto& [key, value] : *tags) {
        prefixed[std::string(kKLVPaymentRequestTagPrefix) + key] = value;
    }
    return prefixed;
}

bool KLVPaymentRequest::openKelvoMerchantApp() const {
    return openURL(urlToLaunchKelvoMerchantApp());
}

bool KLVPaymentRequest::openKelvoMerchantTestApp() const {
    return openURL(urlToLaunchKelvoMerchantTestApp());
}

std::optional<platform::URL> KLVPaymentRequest::urlToLaunchKelvoMerchantApp() const {
    return urlToLaunchKelvoMerchantAppWithScheme(std::string(kKLVMerchantAppScheme));
}

std::optional<platform::URL> KLVPaymentRequest::urlToLaunchKelvoMerchantTestApp() const {
    return urlToLaunchKelvoMerchantAppWithScheme(std::string(kKLVMerchantAppTestScheme));
}

std::optional<platform::URL> KLVPaymentRequest::urlToLaunchKelvoMerchantAppBeta() const {
    return urlToLaunchKelvoMerchantAppWithScheme(std::string(kKLVMerchantAppBetaScheme));
}

std::optional<platform::URL> KLVPaymentRequest::urlToLaunchKelvoMerchantAppAlpha() const {
    return urlToLaunchKelvoMerchantAppWithScheme(std::string(kKLVMerchantAppAlphaScheme));
}

std::optional<platform::URL>
KLVPaymentRequest::urlToLaunchKelvoMerchantAppWithScheme(const std::string& scheme) const {
    return urlFromText(launchURLText(scheme, affiliateKey()));
}

// The key is a parameter so that description can put the mask in its place.
std::optional<std::string> KLVPaymentRequest::launchURLText(const std::string& scheme,
                                                            const std::string& key) const {
    std::optional<std::string> url = scheme + std::string(kKLVPaymentRequestPath);
    // The exact decimal's two-decimal text: what "%.2f" prints, without a binary floating
    // number's loss on large amounts.
    appendParameter(url, "amount", amount().value_or(Decimal()).stringValueTwoDecimalDigits());
    // Amount, currency and key are written even when empty or unset, unlike the optional values
    // after them.
    appendParameter(url, "currency", currencyCode());
    appendParameter(url, "affiliate-key", key);
    appendIfNotEmpty(url, "title", title().value_or(""));
    appendIfNotEmpty(url, "callbackfail",
                     callbackURLFailure() ? callbackURLFailure()->absoluteString() : "");
    appendIfNotEmpty(url, "callbacksuccess",
                     callbackURLSuccess() ? callbackURLSuccess()->absoluteString() : "");
    appendIfNotEmpty(url, "receipt-email", receiptEmailAddress());
    appendIfNotEmpty(url, "receipt-mobilephone", receiptPhoneNumber());
    // A clear bit is left out rather than sent as "0"; the parser reads a missing parameter as
    // off.
    if (skipScreenOptions() & KLVSkipScreenOptionSuccess) {
        appendParameter(url, "skip-screen-success", "1");
    }
    appendIfNotEmpty(url, KLVPaymentRequestKeyForeignTransactionID, foreignTransactionID());
    // The URL is tested too, since an earlier append may have left none to extend.
    if (auto tags = tagDictionaryWithPrefix(); tags && url) {
        url = KLVURLByAppendingParameters(*url, Json(*tags));
    }
    return url;
}

bool KLVPaymentRequest::openCallbackURLWithStatus() const {
    return openURL(callbackURLWithStatus());
}

std::optional<platform::URL> KLVPaymentRequest::callbackURLWithStatus() const {
    // Only status 6 selects the success callback; every other status, including the initial 0,
    // selects the failure one.
    bool succeeded = requestStatus() == kKLVPaymentRequestStatusSuccess;
    return urlByAppendingStatusToURL(succeeded ? callbackURLSuccess() : callbackURLFailure());
}

std::optional<platform::URL>
KLVPaymentRequest::urlByAppendingStatusToURL(const std::optional<platform::URL>& url) const {
    // The scheme is tested here although paymentRequestWithURL did so too, because the setters
    // accept any scheme.
    if (!url || !KLVIsAllowedCallbackScheme(url->scheme())) {
        return std::nullopt;
    }
    std::optional<std::string> text = url->absoluteString();
    // An unknown status only omits its own parameter; the remaining ones are still sent.
    if (auto status = statusText(requestStatus())) {
        appendParameter(text, KLVPaymentRequestKeyStatus, *status);
    }
    appendIfNotEmpty(text, KLVPaymentRequestKeyMessage, callBackMessage());
    appendIfNotEmpty(text, KLVPaymentRequestKeyTransactionCode, transactionCode());
    appendIfNotEmpty(text, KLVPaymentRequestKeyForeignTransactionID, foreignTransactionID());
    return urlFromText(text);
}

// Receipt data, tags, status, creation date and foreign transaction ID take no part, so two
// requests that differ only in the foreign ID are equal. Each getter releases its lock before the
// next is called, so comparing a request with itself cannot deadlock.
bool KLVPaymentRequest::isEqual(const KLVPaymentRequest& other) const {
    return amount() == other.amount() && currencyCode() == other.currencyCode() &&
           affiliateKey() == other.affiliateKey() && title() == other.title() &&
           sameURL(callbackURLSuccess(), other.callbackURLSuccess()) &&
           sameURL(callbackURLFailure(), other.callbackURLFailure());
}

std::string KLVPaymentRequest::description() const {
    char head[64];
    // snprintf never writes past the 64 bytes; a longer text would be cut.
    std::snprintf(head, sizeof head, "<KLVPaymentRequest: %p>", static_cast<const void*>(this));
    return std::string(head) + " " +
           launchURLText("scheme://", std::string(secretMask)).value_or("(no URL)");
}

// The accessors from here on use get and set, which hold the mutex for a single field. A getter
// returns a copy, so reading, changing and writing back is not atomic, and several getters in a
// row are no snapshot.
int32_t KLVPaymentRequest::requestStatus() const {
    return get(requestStatus_);
}
void KLVPaymentRequest::setRequestStatus(int32_t status) {
    set(requestStatus_, status);
}
std::optional<Decimal> KLVPaymentRequest::amount() const {
    return get(amount_);
}
void KLVPaymentRequest::setAmount(std::optional<Decimal> amount) {
    set(amount_, amount);
}
std::string KLVPaymentRequest::currencyCode() const {
    return get(currencyCode_);
}
void KLVPaymentRequest::setCurrencyCode(std::string code) {
    set(currencyCode_, code);
}
std::optional<std::string> KLVPaymentRequest::title() const {
    return get(title_);
}
void KLVPaymentRequest::setTitle(std::optional<std::string> title) {
    set(title_, title);
}
std::string KLVPaymentRequest::affiliateKey() const {
    return get(affiliateKey_);
}
void KLVPaymentRequest::setAffiliateKey(std::string key) {
    set(affiliateKey_, key);
}

std::optional<platform::URL> KLVPaymentRequest::callbackURLSuccess() const {
    return get(callbackURLSuccess_);
}
void KLVPaymentRequest::setCallbackURLSuccess(std::optional<platform::URL> url) {
    set(callbackURLSuccess_, url);
}
std::optional<platform::URL> KLVPaymentRequest::callbackURLFailure() const {
    return get(callbackURLFailure_);
}
void KLVPaymentRequest::setCallbackURLFailure(std::optional<platform::URL> url) {
    set(callbackURLFailure_, url);
}

std::string KLVPaymentRequest::receiptEmailAddress() const {
    return get(receiptEmailAddress_);
}
void KLVPaymentRequest::setReceiptEmailAddress(std::string address) {
    set(receiptEmailAddress_, address);
}
std::string KLVPaymentRequest::receiptPhoneNumber() const {
    return get(receiptPhoneNumber_);
}
void KLVPaymentRequest::setReceiptPhoneNumber(std::string number) {
    set(receiptPhoneNumber_, number);
}
std::string KLVPaymentRequest::foreignTransactionID() const {
    return get(foreignTransactionID_);
}
void KLVPaymentRequest::setForeignTransactionID(std::string identifier) {
    set(foreignTransactionID_, identifier);
}
// Changes to the returned copy do not reach the request; addTag or setTagDict does that.
std::optional<KLVPaymentRequest::Tags> KLVPaymentRequest::tagDict() const {
    return get(tagDict_);
}
// Replaces all tags and keeps the keys as given, without addTag's prefix removal. A key
// "klvprtag-a" would go out with the prefix twice and be read back as "a".
void KLVPaymentRequest::setTagDict(std::optional<Tags> tags) {
    set(tagDict_, tags);
}
// Plays no part in the launch URL, the callback URL or isEqual.
std::string KLVPaymentRequest::sourceApplication() const {
    return get(sourceApplication_);
}
void KLVPaymentRequest::setSourceApplication(std::string identifier) {
    set(sourceApplication_, identifier);
}
std::string KLVPaymentRequest::callBackMessage() const {
    return get(callBackMessage_);
}
void KLVPaymentRequest::setCallBackMessage(std::string message) {
    set(callBackMessage_, message);
}
// Set by paymentRequestWithAmount, so for a parsed URL it is the time of parsing. A request
// constructed directly keeps the default Date.
Date KLVPaymentRequest::creationDate() const {
    return get(creationDate_);
}
void KLVPaymentRequest::setCreationDate(Date date) {
    set(creationDate_, date);
}
// Empty until set, and while empty it is left out of the callback URL.
std::string KLVPaymentRequest::transactionCode() const {
    return get(transactionCode_);
}
void KLVPaymentRequest::setTransactionCode(std::string code) {
    set(transactionCode_, code);
}

} // namespace payment
