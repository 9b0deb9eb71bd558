#pragma once

#include "payment/checkout/ZUDCardReader.h"
#include "payment/checkout/ZUDPaymentManagerDelegate.h"
#include "payment/checkout/ZUDReaderManagerDelegate.h"
#include "payment/model/KLVJSCheckoutCardScheme.h"
#include "payment/model/KLVJSCheckoutReader.h"
#include "payment/model/KLVJSCheckoutTransaction.h"
#include "payment/model/KLVJSSignupNotification.h"
#include "payment/model/KLVJSSignupScreen.h"
#include "payment/model/NRVJSCard.h"
#include "payment/model/NRVJSCheckoutResult.h"
#include "payment/webservice/JSONRPCMethodCall.h"
#include "payment/webservice/KLVCheckoutRequest.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Result.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace payment {

class KLVPaymentRequest;
class NRVCashierWebService;
class ZUDReaderManager;
class ZUDResourceManager;

inline constexpr const char* ZUDPaymentManagerErrorDomain = "ZUDPaymentManagerErrorDomain";

// Codes of the card check.
enum ZUDPaymentManagerError : long {
    ZUDPaymentManagerErrorLuhnCheckFailed = 400,
    ZUDPaymentManagerErrorLuhnCheckFailedManualEntry = 401,
    ZUDPaymentManagerErrorCardExpired = 410,
    ZUDPaymentManagerErrorCardExpiredManualEntry = 411,
};

// How a direct checkout is paid.
enum ZUDCheckoutPaymentType : long {
    ZUDCheckoutPaymentTypeCard = 0,
    ZUDCheckoutPaymentTypeCash = 1,
    ZUDCheckoutPaymentTypeCustomerPhone = 8,
};

// The coordinator of the checkout in progress: its request and client-side identifier, the
// readers the back end allows and the one matching the attached reader, card checks, the direct
// checkouts, and the card the audio smart-card reader read. The reader manager's delegate. Used
// on the main queue.
class ZUDPaymentManager : public ZUDReaderManagerDelegate,
                          public std::enable_shared_from_this<ZUDPaymentManager> {
public:
    using CheckoutCompletion = std::function<void(std::shared_ptr<NRVJSCheckoutResult> result,
                                                  const std::optional<platform::Error>& error)>;
    using Readers = std::vector<std::shared_ptr<KLVJSCheckoutReader>>;
    // Told how the checkout in progress goes, so that a host can keep it where a crash does not
    // reach: the client identifier each time one is made (the one the status call takes), and
    // each transaction the back end reports for it.
    struct CheckoutWatch {
        std::function<void(const std::string& identifier)> identified;
        std::function<void(const KLVJSCheckoutTransaction& transaction)> transactionArrived;
    };

    // What the manager works with; the standard one holds the process's singletons, which
    // outlive it.
    struct Environment {
        ZUDReaderManager* readerManager = nullptr;
        NRVCashierWebService* webService = nullptr;
        ZUDResourceManager* imageCache = nullptr;
    };
    static Environment standardEnvironment();

    static ZUDPaymentManager& sharedInstance();
    // A manager of its own (tests); it becomes the delegate of the environment's reader manager.
    static std::shared_ptr<ZUDPaymentManager> create(Environment environment);

    // Card check: the Luhn check first, then the expiry.
    static platform::Result<void> checkCard(const std::shared_ptr<NRVJSCard>& card);

    void prepareCheckoutRequestWithParameters(const NamedParameters& parameters);
    void setCheckoutWatch(CheckoutWatch watch) { watch_ = std::move(watch); }
    void updateUniqueCheckoutIdentifier();

    // Direct checkouts; none sends anything without a completion.
    void checkoutWithCard(std::shared_ptr<NRVJSCard> card, const std::optional<Json>& signature,
                          const NamedParameters& params, CheckoutCompletion completion);
    void checkoutCashWithParams(const NamedParameters& params, CheckoutCompletion completion);
    void checkoutWithCustomerPhone(const std::optional<std::string>& phone,
                                   const NamedParameters& params, CheckoutCompletion completion);
    void checkoutForPaymentType(ZUDCheckoutPaymentType type, std::shared_ptr<NRVJSCard> card,
                                const std::optional<Json>& signature,
                                const std::optional<std::string>& customerPhone,
                                const NamedParameters& params, CheckoutCompletion completion);
    // Asks the back end what became of the checkout sent last, by its client transaction id:
    // after a lost answer only this tells whether the payment went through. An answer becomes
    // the checkout's transaction; without a checkout sent the completion hears a parameter error.
    void askCheckoutStatus(CheckoutCompletion completion);

    std::shared_ptr<KLVJSCheckoutTransaction> checkoutTransaction() const;
    // None is ignored.
    void updateForCheckoutTransaction(const std::shared_ptr<KLVJSCheckoutTransaction>& transaction);
    bool shouldDismissFlowInsteadOfPresentingScreen(
        const std::shared_ptr<KLVJSSignupScreen>& screen) const;

    // Readers the checkout flow allows, and the one matching the attached reader.
    void setCheckoutReaders(Readers readers,
                            std::shared_ptr<KLVJSSignupNotification> unmatchedNotification);
    void setCheckoutReaders(Readers readers);
    // May show the unmatched-reader alert.
    std::shared_ptr<KLVJSCheckoutReader>
    checkoutReaderMatchingCardReader(const std::shared_ptr<ZUDCardReader>& reader) const;
    void updateCurrentCheckoutReaderForCardReader(const std::shared_ptr<ZUDCardReader>& reader);
    std::shared_ptr<KLVJSCheckoutReader> currentCheckoutReader() const { return matchingReader_; }
    std::shared_ptr<KLVJSCheckoutCardScheme>
    schemeForCard(const NRVJSCard* card,
                  std::shared_ptr<KLVJSSignupNotification>* notification = nullptr) const;
    // Prefetches, off the main queue, the card schemes' disclaimer icons not on disk yet.
    void downloadDisclaimerIcons();

    void readerManagerReaderChangedToState(ZUDReaderManager& manager,
                                           ZUDReaderManagerReaderState state,
                                           const ZUDReaderManagerStateInfo& userInfo) override;

    // Card details sealed for the transaction gateway (see ZUDCardDataEncryption).
    static std::optional<std::string> encryptString(const std::optional<std::string>& text,
                                                    const std::string& key);

    bool canHandlePaymentRequests() const { return canHandlePaymentRequests_; }
    void setCanHandlePaymentRequests(bool v) { canHandlePaymentRequests_ = v; }
    bool stateMachineIsRunning() const { return stateMachineIsRunning_; }
    void setStateMachineIsRunning(bool v) { stateMachineIsRunning_ = v; }
    const std::string& uniqueCheckoutIdentifier() const { return uniqueCheckoutIdentifier_; }
    // The back end the manager's checkouts go to; none in a manager made without one.
    NRVCashierWebService* webService() const { return environment_.webService; }
    std::shared_ptr<ZUDPaymentManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZUDPaymentManagerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<KLVPaymentRequest>& paymentRequest() const { return paymentRequest_; }
    void setPaymentRequest(std::shared_ptr<KLVPaymentRequest> request) {
        paymentRequest_ = std::move(request);
    }
    const std::shared_ptr<KLVCheckoutRequest>& checkoutRequest() const { return checkoutRequest_; }
    void setCheckoutRequest(std::shared_ptr<KLVCheckoutRequest> request) {
        checkoutRequest_ = std::move(request);
    }
    using SwipeCompletion = std::function<void(std::shared_ptr<NRVJSCard> card)>;
    using SwipeFail = std::function<void(const platform::Error& error)>;
    const SwipeCompletion& swipeCompletionBlock() const { return swipeCompletionBlock_; }
    void setSwipeCompletionBlock(SwipeCompletion block) {
        swipeCompletionBlock_ = std::move(block);
    }
    const SwipeFail& swipeFailBlock() const { return swipeFailBlock_; }
    void setSwipeFailBlock(SwipeFail block) { swipeFailBlock_ = std::move(block); }
    std::shared_ptr<KLVJSCheckoutReader> matchingReader() const { return matchingReader_; }
    const Readers& checkoutReaders() const { return checkoutReaders_; }
    std::shared_ptr<KLVJSSignupNotification> unmatchedReaderNotification() const {
        return unmatchedReaderNotification_;
    }

private:
    explicit ZUDPaymentManager(Environment environment);
    std::shared_ptr<KLVJSCheckoutReader> firstReaderMatching(const ZUDCardReader& reader) const;
    void showUnmatchedReaderAlert() const;
    std::set<std::string> disclaimerIconURLStrings() const;
    void takeCard(const ZUDReaderManagerCardDict& cardDict);

    Environment environment_;
    bool canHandlePaymentRequests_ = false;
    bool stateMachineIsRunning_ = false;
    std::string uniqueCheckoutIdentifier_;
    std::weak_ptr<ZUDPaymentManagerDelegate> delegate_;
    std::shared_ptr<KLVPaymentRequest> paymentRequest_;
    std::shared_ptr<KLVCheckoutRequest> checkoutRequest_;
    SwipeCompletion swipeCompletionBlock_;
    SwipeFail swipeFailBlock_;
    std::shared_ptr<KLVJSCheckoutReader> matchingReader_;
    Readers checkoutReaders_;
    std::shared_ptr<KLVJSSignupNotification> unmatchedReaderNotification_;
    CheckoutWatch watch_;
};

} // namespace payment
