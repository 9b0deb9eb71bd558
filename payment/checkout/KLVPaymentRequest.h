#pragma once

#include "payment/model/Date.h"
#include "payment/model/Decimal.h"
#include "payment/model/Value.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace payment {

// The value for the key when it is a string, else none.
std::optional<std::string> KLVStringFromDictForKey(const Json& dictionary, const std::string& key);

// A payment handed to the merchant app, or handed to us by it, through URL schemes: built from
// the caller's values or parsed from an incoming URL, it renders the URL that opens the merchant
// app and reports the outcome to the caller's callback URL.
class KLVPaymentRequest {
public:
    using Ptr = std::shared_ptr<KLVPaymentRequest>;
    using Tags = std::map<std::string, std::string>;

    static bool canOpenKelvoMerchantApp();
    static bool showKelvoMerchantInAppStore();
    // Where showKelvoMerchantInAppStore goes: by default the desktop software centre's page.
    static std::string merchantAppStoreURL();
    static void setMerchantAppStoreURL(std::string url);

    // None unless the amount is reasonable, the currency has exactly three characters and the
    // affiliate key is not empty.
    static Ptr paymentRequestWithAmount(const std::optional<Decimal>& amount,
                                        const std::string& currency,
                                        const std::optional<std::string>& title,
                                        const std::string& affiliateKey);
    static Ptr paymentRequestWithURL(const platform::URL& url);
    static bool isReasonableAmount(const std::optional<Decimal>& amount);

    // The merchant side cannot take the payment: reports "invalid state" to the caller, or shows
    // an alert when the caller's callback cannot be opened.
    void handleRejection();

    void addTag(const std::string& value, const std::string& key);
    std::optional<Tags> tagsDictionary() const;
    std::optional<Tags> tagDictionaryWithPrefix() const;

    bool openKelvoMerchantApp() const;
    bool openKelvoMerchantTestApp() const;
    std::optional<platform::URL> urlToLaunchKelvoMerchantApp() const;
    std::optional<platform::URL> urlToLaunchKelvoMerchantTestApp() const;
    std::optional<platform::URL> urlToLaunchKelvoMerchantAppBeta() const;
    std::optional<platform::URL> urlToLaunchKelvoMerchantAppAlpha() const;
    std::optional<platform::URL>
    urlToLaunchKelvoMerchantAppWithScheme(const std::string& scheme) const;

    bool openCallbackURLWithStatus() const;
    std::optional<platform::URL> callbackURLWithStatus() const;
    // None for no URL, and for a URL whose scheme may not receive the transaction code.
    std::optional<platform::URL>
    urlByAppendingStatusToURL(const std::optional<platform::URL>& url) const;

    bool isEqual(const KLVPaymentRequest& other) const;
    bool operator==(const KLVPaymentRequest& other) const { return isEqual(other); }
    // The affiliate key is masked: descriptions end up in logs.
    std::string description() const;

    int32_t requestStatus() const;
    void setRequestStatus(int32_t status);
    std::optional<Decimal> amount() const;
    void setAmount(std::optional<Decimal> amount);
    std::string currencyCode() const;
    void setCurrencyCode(std::string code);
    std::optional<std::string> title() const;
    void setTitle(std::optional<std::string> title);
    std::string affiliateKey() const;
    void setAffiliateKey(std::string key);
    std::optional<platform::URL> callbackURLSuccess() const;
    void setCallbackURLSuccess(std::optional<platform::URL> url);
    std::optional<platform::URL> callbackURLFailure() const;
    void setCallbackURLFailure(std::optional<platform::URL> url);
    std::string receiptEmailAddress() const;
    void setReceiptEmailAddress(std::string address);
    std::string receiptPhoneNumber() const;
    void setReceiptPhoneNumber(std::string number);
    std::string foreignTransactionID() const;
    void setForeignTransactionID(std::string identifier);
    uint64_t skipScreenOptions() const { return skipScreenOptions_; }
    void setSkipScreenOptions(uint64_t options) { skipScreenOptions_ = options; }
    std::optional<Tags> tagDict() const;
    void setTagDict(std::optional<Tags> tags);
    std::string sourceApplication() const;
    void setSourceApplication(std::string identifier);
    std::string callBackMessage() const;
    void setCallBackMessage(std::string message);
    Date creationDate() const;
    void setCreationDate(Date date);
    std::string transactionCode() const;
    void setTransactionCode(std::string code);

private:
    std::optional<std::string> launchURLText(const std::string& scheme,
                                             const std::string& affiliateKey) const;
    template <typename T> T get(const T& field) const {
        std::lock_guard lock(mutex_);
        return field;
    }
    template <typename T> void set(T& field, T value) {
        std::lock_guard lock(mutex_);
        field = std::move(value);
    }

    mutable std::mutex mutex_;
    int32_t requestStatus_ = 0;
    std::optional<Decimal> amount_;
    std::string currencyCode_;
    std::optional<std::string> title_;
    std::string affiliateKey_;
    std::optional<platform::URL> callbackURLSuccess_;
    std::optional<platform::URL> callbackURLFailure_;
    std::string receiptEmailAddress_;
    std::string receiptPhoneNumber_;
    std::string foreignTransactionID_;
    uint64_t skipScreenOptions_ = 0;
    std::optional<Tags> tagDict_;
    std::string sourceApplication_;
    std::string callBackMessage_;
    Date creationDate_{};
    std::string transactionCode_;
};

} // namespace payment
