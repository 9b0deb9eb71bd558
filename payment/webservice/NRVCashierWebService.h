#pragma once

#include "payment/model/Decimal.h"
#include "payment/model/KLVFirmwareUpdateInfo.h"
#include "payment/model/KLVJSAccountDetails.h"
#include "payment/model/KLVJSCheckoutObject.h"
#include "payment/model/KLVJSCheckoutTXGWResponse.h"
#include "payment/model/KLVJSCheckoutTxGwResult.h"
#include "payment/model/NRVJSCard.h"
#include "payment/model/NRVJSCheckoutResult.h"
#include "payment/webservice/KLVCashierWebServiceConfiguration.h"
#include "payment/webservice/KLVCheckoutRequest.h"
#include "payment/webservice/KLVWebService.h"
#include "payment/webservice/NRVSettingsWriter.h"
#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace payment {

class NRVCashierUserDefaults;
class NRVCurrencyFormatter;

inline constexpr const char* kNRVWebServiceTokenInvalidatedNotification =
    "com.kelvo.webservice.tokeninvalidated";

// How a checkout is paid; card payments send no type.
enum NRVCheckoutPaymentType : long {
    NRVCheckoutPaymentTypeCard = 0,
    NRVCheckoutPaymentTypeCash = 1,
    NRVCheckoutPaymentTypeSMS = 8,
};

// The package's one road to its back end and the merchant's session: the access token, the
// merchant settings and the account details of the last login answer. Every call completes on
// the main queue, except guards that fail at once on the calling thread.
class NRVCashierWebService : public KLVWebService {
public:
    using ErrorRef = const std::optional<platform::Error>&;
    using SuccessCompletion = std::function<void(bool success, ErrorRef error)>;
    using TextCompletion = std::function<void(std::optional<std::string> text, ErrorRef error)>;
    using CheckoutObjectCompletion =
        std::function<void(std::shared_ptr<KLVJSCheckoutObject> checkout, ErrorRef error)>;
    using CheckoutResultCompletion =
        std::function<void(std::shared_ptr<NRVJSCheckoutResult> result, ErrorRef error)>;
    using TxGwResultCompletion =
        std::function<void(std::shared_ptr<KLVJSCheckoutTxGwResult> result, ErrorRef error)>;
    using FirmwareCompletion =
        std::function<void(std::shared_ptr<KLVFirmwareUpdateInfo> info, ErrorRef error)>;
    using TxGwStepCompletion = std::function<void(
        bool success, ErrorRef error, std::shared_ptr<KLVJSCheckoutTXGWResponse> response)>;

    static constexpr double loginTimeoutInterval = 20;
    static constexpr double checkoutTimeoutInterval = 160;
    static constexpr double txGwTimeoutInterval = 300;
    static constexpr unsigned maxLoginDispatches = 9;

    // The process's instance, made on first use.
    static NRVCashierWebService& defaultService();
    // Set up for the production environment; a test makes its own and points it elsewhere.
    NRVCashierWebService();
    ~NRVCashierWebService() override;

    void setCurrentWebServiceConfiguration(const KLVCashierWebServiceConfiguration& configuration);
    const KLVCashierWebServiceConfiguration& currentWebServiceConfiguration() const {
        return configuration_;
    }
    const std::string& kelvoWebpageURL() const { return configuration_.webURL(); }

    const std::optional<std::string>& apiKey() const { return apiKey_; }
    void setApiKey(std::optional<std::string> key) { apiKey_ = std::move(key); }
    std::string apiKeySafe() const { return apiKey_.value_or(""); }

    std::optional<std::string> accessToken() const;
    void setAccessToken(std::optional<std::string> token);
    std::string currentAccessToken() const { return accessToken().value_or(""); }
    bool isLoggedIn() const { return !currentAccessToken().empty(); }

    const std::shared_ptr<NRVCashierUserDefaults>& userDefaults() const { return userDefaults_; }
    const std::shared_ptr<KLVJSAccountDetails>& accountDetails() const { return accountDetails_; }
    std::shared_ptr<const NRVCurrencyFormatter> priceFormatter() const;
    unsigned numberOfDispatchedLoginCalls() const { return dispatchedLoginCalls_; }

    void invalidateLogin();
    void postInvalidTokenNotification();
    // The device's zone offset as "GMT+01:00" ("GMT" at zero), sent as "tz".
    static std::string checkoutTimestamp();
    // None while logged out (no formatter); a missing amount is formatted as zero.
    std::optional<std::string> priceStringForValue(const std::optional<Decimal>& value) const;

    void loginWithUsername(const std::string& username, const std::string& password,
                           bool shouldHashPassword, SuccessCompletion completion);
    void loginWithToken(const std::string& token, SuccessCompletion completion);
    void logoutWithCompletionBlock(SuccessCompletion completion);
    void checkIfAccessTokenIsValidWithCompletionBlock(SuccessCompletion completion);
    void acquireAuthenticationTokenWithCompletionBlock(TextCompletion completion);

    void checkoutFlowWithCheckoutRequest(const KLVCheckoutRequest& request,
                                         CheckoutObjectCompletion completion);
    // When the confirmation fails after the checkout was answered, the completion gets the
    // checkout's result with the confirmation's error: the payment may have been charged.
    void checkoutForPaymentType(NRVCheckoutPaymentType type, const KLVCheckoutRequest& request,
                                const std::string& uniqueID, std::shared_ptr<NRVJSCard> card,
                                const std::optional<std::string>& signature,
                                const std::optional<std::string>& customerPhone,
                                CheckoutResultCompletion completion);
    void confirmCheckoutResult(const std::shared_ptr<NRVJSCheckoutResult>& result,
                               CheckoutResultCompletion completion);
    void cancelCheckoutWithCheckoutResult(const std::shared_ptr<NRVJSCheckoutResult>& result,
                                          CheckoutResultCompletion completion);
    void getTransactionStatusForClientUniqueId(const std::string& uniqueId,
                                               CheckoutResultCompletion completion);
    void ecommerceCheckoutWithCardHoldeName(const std::optional<std::string>& holderName,
                                            const std::optional<std::string>& cardNumber,
                                            const std::optional<std::string>& expiry,
                                            const std::optional<std::string>& cvv,
                                            const std::optional<std::string>& itemRef,
                                            const std::optional<std::string>& sessionID,
                                            TextCompletion completion);
    void checkoutTxGwWithRequest(const KLVCheckoutRequest& request,
                                 const std::optional<std::string>& uniqueID, bool requiresKey,
                                 TxGwResultCompletion completion);
    void requestToTxGwWithEndpointName(const std::string& endpoint, const std::string& name,
                                       const std::string& clientUniqueID,
                                       const std::optional<NamedParameters>& params,
                                       TxGwStepCompletion completion);

    // The reader's link-quality figures; the completion hears only the error.
    void logQualityIndicators(const std::optional<Json>& message,
                              const std::optional<std::string>& identifier,
                              std::function<void(ErrorRef error)> completion);
    void getFirmwareUpdateForReaderDict(const std::optional<Json>& readerDict,
                                        FirmwareCompletion completion);

    // How a gateway step's answer reaches the caller: success only with a dictionary answer.
    struct TxGwStepOutcome {
        bool success = false;
        std::shared_ptr<KLVJSCheckoutTXGWResponse> response;
    };
    static TxGwStepOutcome txGwStepOutcome(const Value& result, ErrorRef error);

private:
    class SettingsWriter;
    static std::shared_ptr<NRVSettingsWriter> newSettingsWriter(NRVCashierWebService& service);

    // A settings write ("updateDetails" with the settings alone); a settled answer renews the
    // merchant settings and the account details.
    void updateSettings(const Json& settings, NRVSettingsWriter::Completion completion);
    void takeDetailsAnswer(const Json& answer);
    void dispatchedLogin(const std::string& username, const std::string& password,
                         bool shouldHashPassword, const std::string& token,
                         SuccessCompletion completion);
    void forcedLogin(const std::string& username, std::string password, bool shouldHashPassword,
                     const std::string& token, SuccessCompletion completion);
    void takeLoginAnswer(const Value& result);
    void jsonErrorNotification(const platform::Notification& notification);
    // Fails the login guard: the completion at once, then the notification.
    bool loggedInOrFail(const std::function<void(const platform::Error&)>& fail);

    NamedParameters tokenParameters() const;
    NamedParameters deviceContext() const;
    static void addLanguagePair(NamedParameters& parameters);
    static void addApps(NamedParameters& parameters);
    static void addCheckoutAmounts(NamedParameters& parameters, const KLVCheckoutRequest& request,
                                   const std::string& uniqueID);
    std::string txGwURL(const std::string& path) const;

    KLVCashierWebServiceConfiguration configuration_;
    std::optional<std::string> apiKey_;
    mutable std::mutex mutex_;
    std::optional<std::string> accessToken_;
    std::shared_ptr<const NRVCurrencyFormatter> priceFormatter_;
    std::shared_ptr<NRVCashierUserDefaults> userDefaults_;
    std::shared_ptr<NRVSettingsWriter> settingsWriter_;
    std::shared_ptr<KLVJSAccountDetails> accountDetails_;
    unsigned dispatchedLoginCalls_ = 0;
    platform::NotificationCenter::ObserverId errorObserver_ = 0;
    // Guards timers and answers that outlive a test's instance.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace payment
