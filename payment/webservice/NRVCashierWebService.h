#pragma once

#include "payment/model/Date.h"
#include "payment/model/Decimal.h"
#include "payment/model/KLVFirmwareUpdateInfo.h"
#include "payment/model/KLVJSAccountActivation.h"
#include "payment/model/KLVJSAccountDetails.h"
#include "payment/model/KLVJSCheckoutObject.h"
#include "payment/model/KLVJSCheckoutTXGWResponse.h"
#include "payment/model/KLVJSCheckoutTxGwResult.h"
#include "payment/model/KLVJSHistoryDetailResponse.h"
#include "payment/model/KLVJSHistoryListResponse.h"
#include "payment/model/KLVJSSignupStep.h"
#include "payment/model/NRVJSBankDetails.h"
#include "payment/model/NRVJSBusinessDetails.h"
#include "payment/model/NRVJSCard.h"
#include "payment/model/NRVJSCheckoutResult.h"
#include "payment/model/NRVJSCountry.h"
#include "payment/model/NRVJSPrice.h"
#include "payment/model/NRVJSProduct.h"
#include "payment/model/NRVJSShelf.h"
#include "payment/model/NRVJSUserDetails.h"
#include "payment/model/NRVJSVat.h"
#include "payment/webservice/KLVCashierWebServiceConfiguration.h"
#include "payment/webservice/KLVCheckoutRequest.h"
#include "payment/webservice/KLVWebService.h"
#include "payment/webservice/NRVSettingsWriter.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Image.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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

    using SignupStepCompletion =
        std::function<void(bool success, std::shared_ptr<KLVJSSignupStep> step, ErrorRef error)>;
    using UploadCompletion =
        std::function<void(bool success, ErrorRef error, std::optional<std::string> answer)>;
    using ActivationCompletion =
        std::function<void(std::shared_ptr<KLVJSAccountActivation> activation, ErrorRef error)>;
    // Owners are never answered; the slot keeps the callers' shape.
    using DetailsCompletion = std::function<void(
        std::shared_ptr<NRVJSUserDetails> user, std::shared_ptr<NRVJSBusinessDetails> business,
        std::shared_ptr<NRVJSBankDetails> bank, std::optional<Json> owners,
        std::optional<Json> settings, ErrorRef error)>;

    using ShelvesCompletion = std::function<void(
        std::optional<std::vector<std::shared_ptr<NRVJSShelf>>> shelves, ErrorRef error)>;
    using ShelfCompletion = std::function<void(std::shared_ptr<NRVJSShelf> shelf, ErrorRef error)>;
    using ProductCompletion =
        std::function<void(std::shared_ptr<NRVJSProduct> product, ErrorRef error)>;
    using PriceCompletion = std::function<void(std::shared_ptr<NRVJSPrice> price, ErrorRef error)>;
    using VatsCompletion = std::function<void(
        std::optional<std::vector<std::shared_ptr<NRVJSVat>>> vats, ErrorRef error)>;
    using VatCompletion = std::function<void(std::shared_ptr<NRVJSVat> vat, ErrorRef error)>;
    // The identifier that was deleted, or none.
    using DeletedIdentifierCompletion =
        std::function<void(std::optional<long long> identifier, ErrorRef error)>;

    using TransactionIdCompletion =
        std::function<void(std::optional<long long> transactionId, ErrorRef error)>;
    using ImageCompletion = std::function<void(platform::ui::Image::Ptr image, ErrorRef error)>;
    using HistoryListCompletion =
        std::function<void(std::shared_ptr<KLVJSHistoryListResponse> list, ErrorRef error)>;
    using HistoryDetailCompletion =
        std::function<void(std::shared_ptr<KLVJSHistoryDetailResponse> detail, ErrorRef error)>;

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
                                const std::optional<Json>& signature,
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

    // Signup and account.
    void getNextStepsWithFormResults(const std::optional<Json>& formResults,
                                     const std::shared_ptr<NRVJSCountry>& country,
                                     const std::optional<std::string>& sessionID,
                                     SignupStepCompletion completion);
    // Scaled to fit 600 by 800 points and sent as JPEG; the encoding runs off the main queue.
    void uploadIdImage(platform::ui::Image::Ptr image, const std::optional<std::string>& fieldRef,
                       const std::optional<std::string>& sessionId, UploadCompletion completion);
    void submitActivationCode(const std::string& code, ActivationCompletion completion);
    void getDetailsWithCompletionBlock(DetailsCompletion completion);
    // Each record and the settings are sent only when given; the owners never are.
    void updateDetails(const std::shared_ptr<NRVJSUserDetails>& user,
                       const std::shared_ptr<NRVJSBusinessDetails>& business,
                       const std::shared_ptr<NRVJSBankDetails>& bank,
                       const std::optional<Json>& owners, const std::optional<Json>& settings,
                       DetailsCompletion completion);
    void merchantTutorialUpdateWithParams(const std::optional<NamedParameters>& params,
                                          SuccessCompletion completion);
    // Whether the back end recorded a tutorial step: only its "ok", in any case.
    static bool tutorialStepRecorded(const Value& result, ErrorRef error);

    // Catalogue.
    void getShelfDetailsForIds(const std::optional<std::vector<long long>>& ids,
                               ShelvesCompletion completion);
    void createShelfWithName(const std::string& name, ShelfCompletion completion);
    void updateShelf(const std::shared_ptr<NRVJSShelf>& shelf, ShelfCompletion completion);
    void deleteShelfForIdentifier(std::optional<long long> identifier,
                                  SuccessCompletion completion);
    void createProduct(const std::shared_ptr<NRVJSProduct>& product,
                       std::optional<long long> shelfId, ProductCompletion completion);
    void updateProduct(const std::shared_ptr<NRVJSProduct>& product, ProductCompletion completion);
    void deleteProductWithId(std::optional<long long> identifier, SuccessCompletion completion);
    // The completion gets the picture's new address.
    void addImageData(const std::optional<platform::Bytes>& jpeg,
                      std::optional<long long> productId, TextCompletion completion);
    void getVatsWithCompletionBlock(VatsCompletion completion);
    void createVat(const std::shared_ptr<NRVJSVat>& vat, VatCompletion completion);
    void updateVat(const std::shared_ptr<NRVJSVat>& vat, VatCompletion completion);
    void deleteVatWithIdentifier(std::optional<long long> identifier,
                                 DeletedIdentifierCompletion completion);
    // The back end answers the whole product; the completion gets the price it added.
    void createPrice(const std::shared_ptr<NRVJSPrice>& price,
                     const std::shared_ptr<NRVJSProduct>& product, PriceCompletion completion);
    void updatePrice(const std::shared_ptr<NRVJSPrice>& price, PriceCompletion completion);
    void deletePriceWithIdentifier(std::optional<long long> identifier,
                                   DeletedIdentifierCompletion completion);

    // Receipts, history and refunds.
    void requestReceiptForParameters(const NamedParameters& parameters,
                                     TransactionIdCompletion completion);
    void requestReceiptForTransactionCode(const std::string& transactionCode,
                                          const std::string& emailAddress, const std::string& phone,
                                          TransactionIdCompletion completion);
    void getReceiptImageForTransactionCode(const std::string& transactionCode,
                                           const std::optional<std::string>& receiptURL,
                                           ImageCompletion completion);
    void downloadReceiptFromURL(const std::optional<std::string>& url, ImageCompletion completion);
    void getTransactionEventsFrom(const std::optional<Date>& from, const std::optional<Date>& to,
                                  const std::optional<std::string>& oldestRef,
                                  const std::optional<std::string>& newestRef, unsigned limit,
                                  bool ascending, HistoryListCompletion completion);
    void getTransactionEventDetailForTransactionID(const std::optional<std::string>& transactionId,
                                                   HistoryDetailCompletion completion);
    // Sends the secret's SHA-256 digest, never the secret.
    void requestRefundForReference(const std::optional<std::string>& reference,
                                   const std::optional<std::string>& secret,
                                   SuccessCompletion completion);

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
    // The answer of the detail calls; a dictionary renews the merchant settings and the account
    // details before the completion runs.
    JSONRPCResponseHandler::Completion detailsAnswer(DetailsCompletion completion);
    void takeDetailsAnswer(const Json& answer);
    void dispatchedLogin(const std::string& username, const std::string& password,
                         bool shouldHashPassword, const std::string& token,
                         SuccessCompletion completion);
    void forcedLogin(const std::string& username, std::string password, bool shouldHashPassword,
                     const std::string& token, SuccessCompletion completion);
    // A login waiting for a position looks again after a second, or as soon as a position or
    // a refusal arrives.
    void waitForLocation(std::function<void()> retry);
    void resumeWaitingLogin(uint64_t key);
    void locationSettled() override;
    void takeLoginAnswer(const Value& result);
    void jsonErrorNotification(const platform::Notification& notification);
    // Fails the login guard: the completion at once, then the notification.
    bool loggedInOrFail(const std::function<void(const platform::Error&)>& fail);
    // The catalogue calls' road: the argument check, then the login guard (each failing at once
    // through `fail`), then `method` at `target` with the token parameters and `parameters`.
    void catalogueCall(bool valid, const std::function<void(const platform::Error&)>& fail,
                       const char* target, const char* method, NamedParameters parameters,
                       const JSONRPCCallOptions& options,
                       JSONRPCResponseHandler::Completion answer);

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
    struct WaitingLogin {
        platform::TimerId timer;
        std::function<void()> retry;
    };
    std::map<uint64_t, WaitingLogin> waitingLogins_;
    uint64_t lastWaitingLogin_ = 0;
    platform::NotificationCenter::ObserverId errorObserver_ = 0;
    // Guards timers and answers that outlive a test's instance.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace payment
