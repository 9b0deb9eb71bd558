#pragma once

#include "payment/checkout/KLVCheckoutStepController.h"
#include "payment/checkout/KLVCheckoutUserInterface.h"
#include "payment/model/KLVJSCheckoutTXGWResponse.h"
#include "payment/model/KLVJSCheckoutTxGwResult.h"
#include "payment/model/Value.h"
#include "payment/webservice/JSONRPCMethodCall.h"
#include "platform/foundation/Error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace payment {

class NRVCashierWebService;
class ZUDPaymentManager;

// The checkouts of the transaction gateway that need no reader conversation.
enum KLVPaymentTxGwType : uint64_t {
    KLVPaymentTxGwTypeManualEntry = 0,
    KLVPaymentTxGwTypeEcom = 1,
    KLVPaymentTxGwTypeAdyen = 2,
};

// The payment endpoint of a kind ("manual_entry/v0", "ecom/v0", "miura-adyen/v0"); none for
// other values.
std::optional<std::string> endpointNameForPaymentTxGwType(uint64_t type);

// Runs a manual-entry, e-commerce or Adyen checkout through the transaction gateway: opens the
// gateway checkout, sends "start" to the kind's endpoint, hands the gateway's screens to the
// checkout's step controller and relays the user's decisions until no screens come back.
// Used on the main queue only.
class KLVPaymentTxGwController : public std::enable_shared_from_this<KLVPaymentTxGwController> {
public:
    // (success, always none, transaction code).
    using AdyenCompletion =
        std::function<void(bool success, const std::optional<platform::Error>& error,
                           const std::string& transactionCode)>;
    using StepControllerPtr = std::shared_ptr<KLVCheckoutStepController>;

    static KLVPaymentTxGwController& sharedInstance();
    // A controller of its own (tests); both must outlive it.
    static std::shared_ptr<KLVPaymentTxGwController> create(ZUDPaymentManager& paymentManager,
                                                            NRVCashierWebService& webService);
    ~KLVPaymentTxGwController();
    KLVPaymentTxGwController(const KLVPaymentTxGwController&) = delete;
    KLVPaymentTxGwController& operator=(const KLVPaymentTxGwController&) = delete;

    // Card details are held only as long as needed and wiped from memory afterwards; while a
    // checkout runs, a start is ignored and its details wiped at once.
    void startPaymentTxGwFlow(uint64_t type, std::string cardDetails, uint64_t cardReaderType,
                              StepControllerPtr paymentStepController);
    void startManualEntryTxGwFlowWithCardDetails(std::string cardDetails, uint64_t cardReaderType,
                                                 StepControllerPtr paymentStepController);
    // The last card read's Base64 packet and the reader manager's reader type.
    void startEcomTxGwFlowWithCardDetails(std::string cardDetails, uint64_t cardReaderType,
                                          StepControllerPtr paymentStepController);
    // Nothing unless both are given.
    void startAdyenCheckoutWithPaymentStepController(StepControllerPtr paymentStepController,
                                                     AdyenCompletion completion);
    void startTxGwFlow();

    bool transactionInProgress() const { return didStartTxGWCheckout_; }
    ZUDPaymentManager& paymentManager() const { return paymentManager_; }
    // Only manual entry encrypts card details with the checkout's public key.
    bool needsKey() const { return paymentTxGw_ == KLVPaymentTxGwTypeManualEntry; }

    const std::optional<std::string>& txId() const { return txId_; }
    const std::string& endpointName() const { return endpointName_; }
    uint64_t paymentTxGw() const { return paymentTxGw_; }
    uint64_t cardReaderType() const { return cardReaderType_; }

private:
    using Overlay = std::shared_ptr<KLVActivityOverlay>;
    using CheckoutCompletion = std::function<void(std::shared_ptr<KLVJSCheckoutTxGwResult> result,
                                                  const std::optional<platform::Error>& error)>;
    using StepCompletion =
        std::function<void(bool success, const std::optional<platform::Error>& error,
                           std::shared_ptr<KLVJSCheckoutTXGWResponse> response)>;

    KLVPaymentTxGwController(ZUDPaymentManager& paymentManager, NRVCashierWebService& webService);

    void startCheckoutWithCompletionBlock(CheckoutCompletion completion);
    void checkoutAnswered(const Overlay& overlay,
                          const std::shared_ptr<KLVJSCheckoutTxGwResult>& result,
                          const std::optional<platform::Error>& error);
    void checkoutFailed(const Overlay& overlay, const std::optional<platform::Error>& error);
    void finishCheckoutWithCheckoutResult(const KLVJSCheckoutTxGwResult& result,
                                          StepCompletion completion);
    // Replaces the plain details by their encrypted form; false when that cannot be done.
    bool encryptCardDetails(const KLVJSCheckoutTxGwResult& result);
    void startAnswered(const Overlay& overlay, bool success,
                       const std::optional<platform::Error>& error,
                       const std::shared_ptr<KLVJSCheckoutTXGWResponse>& response);
    NamedParameters dictForCheckoutApp(const std::string& app, const std::string& checkoutId,
                                       const std::optional<std::string>& cardReaderType,
                                       const std::string& cardDetails) const;
    std::optional<std::string> cardReaderTypeText() const;

    void presentScreens(const Json& screens, const std::string& firstScreenKey);
    void presentScreens(const Json* screens, const std::optional<std::string>& firstScreenKey,
                        const std::shared_ptr<KLVJSCheckoutTXGWResponse>& response);
    void showScreens(const StepControllerPtr& stepController, const Json& screens,
                     const std::string& firstScreenKey);
    void runAdyenBlockWithSuccess(bool success, const std::string& ref);
    void presentGenericFailedScreen();

    KLVCheckoutStepController::DirectionHandler directionHandler();
    void handleDirection(long direction, const std::optional<Json>& parameters,
                         const std::optional<std::string>& methodName);
    void directionAnswered(bool success, const std::optional<platform::Error>& error,
                           const std::shared_ptr<KLVJSCheckoutTXGWResponse>& response);

    void wipeCardDetails();
    NamedParameters passThroughParameters() const;

    ZUDPaymentManager& paymentManager_;
    NRVCashierWebService& webService_;
    bool didStartTxGWCheckout_ = false;
    std::optional<std::string> txId_;
    std::string cardDetails_;
    std::string endpointName_;
    uint64_t paymentTxGw_ = KLVPaymentTxGwTypeManualEntry;
    std::weak_ptr<KLVCheckoutStepController> paymentStepController_;
    uint64_t cardReaderType_ = 0;
    AdyenCompletion adyenCompletionBlock_;
};

} // namespace payment
