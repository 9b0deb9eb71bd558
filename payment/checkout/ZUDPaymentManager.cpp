/*
 * Checks cards and sends direct checkouts to the web service, keeping the state of the one in
 * progress. Card, cash and phone payments meet in checkoutForPaymentType, which makes a new client
 * identifier, adds the parameters to the current request and sends both. The transaction in the
 * reply is stored back into that request and reported to the watch. If the reply is lost,
 * askCheckoutStatus looks the payment up by the same identifier. A request must be set with
 * setCheckoutRequest before a checkout can be sent.
 */
#include "payment/checkout/ZUDPaymentManager.h"

#include "payment/checkout/ZUDCardDataEncryption.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "payment/checkout/ZUDResourceManager.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/PersistentIdentifier.h"
#include "payment/webservice/WebServiceErrors.h"

namespace payment {

namespace {

platform::Error cardError(long code) {
    return platform::Error(ZUDPaymentManagerErrorDomain, code);
}

} // namespace

ZUDPaymentManager::Environment ZUDPaymentManager::standardEnvironment() {
    return {&ZUDReaderManager::sharedInstance(), &NRVCashierWebService::defaultService(),
            &ZUDResourceManager::sharedInstance()};
}

ZUDPaymentManager& ZUDPaymentManager::sharedInstance() {
    // Held by a shared_ptr because the web service callbacks reach the manager through
    // weak_from_this.
    static const std::shared_ptr<ZUDPaymentManager> shared = create(standardEnvironment());
    return *shared;
}

std::shared_ptr<ZUDPaymentManager> ZUDPaymentManager::create(Environment environment) {
    std::shared_ptr<ZUDPaymentManager> manager(new ZUDPaymentManager(environment));
    // Done here and not in the constructor, where no shared_ptr owns the manager yet and none
    // could be handed over.
    if (environment.readerManager) {
        environment.readerManager->setDelegate(manager);
    }
    return manager;
}

ZUDPaymentManager::ZUDPaymentManager(Environment environment) : environment_(environment) {}

platform::Result<void> ZUDPaymentManager::checkCard(const std::shared_ptr<NRVJSCard>& card) {
    // A missing card counts as not typed in, so it gives code 400. A typed card that is both
    // expired and fails the Luhn check gives 401, not 411, since the first failure ends the check.
    const bool manual = card && card->isManualEntry();
    if (!card || !card->passesLuhnCheck()) {
        return cardError(manual ? ZUDPaymentManagerErrorLuhnCheckFailedManualEntry
                                : ZUDPaymentManagerErrorLuhnCheckFailed);
    }
    if (card->hasExpired()) {
        return cardError(manual ? ZUDPaymentManagerErrorCardExpiredManualEntry
                                : ZUDPaymentManagerErrorCardExpired);
    }
    return {};
}

void ZUDPaymentManager::updateUniqueCheckoutIdentifier() {
    uniqueCheckoutIdentifier_ = PersistentIdentifier::newUUID();
    // The watch hears the identifier before the checkout is sent, because this runs during
    // preparation. A host can thus have it on record if the app dies while waiting for the reply.
    if (watch_.identified) {
        watch_.identified(uniqueCheckoutIdentifier_);
    }
}

void ZUDPaymentManager::prepareCheckoutRequestWithParameters(const NamedParameters& parameters) {
    // Each preparation gets a fresh identifier, even when no request is set, so two attempts never
    // share one and a status answer belongs to a single attempt.
    updateUniqueCheckoutIdentifier();
    if (checkoutRequest_) {
        checkoutRequest_->addAdditionalParametersFromDictionary(parameters);
    }
}

void ZUDPaymentManager::checkoutWithCard(std::shared_ptr<NRVJSCard> card,
                                         const std::optional<Json>& signature,
                                         const NamedParameters& params,
                                         CheckoutCompletion completion) {
    if (!completion) {
        return;
    }
    // A card that fails here is reported before the call returns and before a new identifier is
    // made, so askCheckoutStatus can still ask about the previous checkout.
    if (auto checked = checkCard(card); !checked) {
        completion(nullptr, checked.error());
        return;
    }
    checkoutForPaymentType(ZUDCheckoutPaymentTypeCard, std::move(card), signature, std::nullopt,
                           params, std::move(completion));
}

void ZUDPaymentManager::checkoutCashWithParams(const NamedParameters& params,
                                               CheckoutCompletion completion) {
    if (completion) {
        checkoutForPaymentType(ZUDCheckoutPaymentTypeCash, nullptr, std::nullopt, std::nullopt,
                               params, std::move(completion));
    }
}

void ZUDPaymentManager::checkoutWithCustomerPhone(const std::optional<std::string>& phone,
                                                  const NamedParameters& params,
                                                  CheckoutCompletion completion) {
    if (completion) {
        checkoutForPaymentType(ZUDCheckoutPaymentTypeCustomerPhone, nullptr, std::nullopt, phone,
                               params, std::move(completion));
    }
}

void ZUDPaymentManager::checkoutForPaymentType(ZUDCheckoutPaymentType type,
                                               std::shared_ptr<NRVJSCard> card,
                                               const std::optional<Json>& signature,
                                               const std::optional<std::string>& customerPhone,
                                               const NamedParameters& params,
                                               CheckoutCompletion completion) {
    // Has to come first: the call below sends the identifier and the request parameters set here.
    prepareCheckoutRequestWithParameters(params);
    // Without a request there is no amount: charging nothing is never what the caller meant.
    if (!checkoutRequest_ || !environment_.webService) {
        if (completion) {
            completion(nullptr, cashierWebService::invalidParameterError());
        }
        return;
    }
    std::weak_ptr<ZUDPaymentManager> weakSelf = weak_from_this();
    environment_.webService->checkoutForPaymentType(
        static_cast<NRVCheckoutPaymentType>(type), *checkoutRequest_, uniqueCheckoutIdentifier_,
        std::move(card), signature, customerPhone,
        [weakSelf, completion](std::shared_ptr<NRVJSCheckoutResult> result,
                               const std::optional<platform::Error>& error) {
            // A transaction is taken over even when an error comes with it. It is stored before
            // the completion runs, so that the caller already finds it in checkoutTransaction().
            // If the manager is gone, the storing is skipped but the completion still hears the
            // outcome.
            if (auto self = weakSelf.lock(); self && result) {
                self->updateForCheckoutTransaction(result->checkoutTransaction());
            }
            if (completion) {
                completion(result, error);
            }
        });
}

void ZUDPaymentManager::askCheckoutStatus(CheckoutCompletion completion) {
    if (!completion) {
        return;
    }
    // The identifier is empty until a first checkout has been prepared. Asking does not make a new
    // one, so the question can be repeated for the same payment.
    if (uniqueCheckoutIdentifier_.empty() || !environment_.webService) {
        completion(nullptr, cashierWebService::invalidParameterError());
        return;
    }
    std::weak_ptr<ZUDPaymentManager> weakSelf = weak_from_this();
    environment_.webService->getTransactionStatusForClientUniqueId(
        uniqueCheckoutIdentifier_,
        [weakSelf, completion](std::shared_ptr<NRVJSCheckoutResult> result,
                               const std::optional<platform::Error>& error) {
            // Stricter than the checkout reply: an answer that comes with an error leaves the
            // stored transaction as it was, though the completion receives both.
            if (auto self = weakSelf.lock(); self && result && !error) {
                self->updateForCheckoutTransaction(result->checkoutTransaction());
            }
            completion(result, error);
        });
}

std::shared_ptr<KLVJSCheckoutTransaction> ZUDPaymentManager::checkoutTransaction() const {
    return checkoutRequest_ ? checkoutRequest_->checkoutTransaction() : nullptr;
}

void ZUDPaymentManager::updateForCheckoutTransaction(
    const std::shared_ptr<KLVJSCheckoutTransaction>& transaction) {
    // With no request there is nowhere to store the transaction, yet the watch below is still told
    // of it.
    if (transaction && checkoutRequest_) {
        checkoutRequest_->setCheckoutTransaction(transaction);
    }
    if (transaction && watch_.transactionArrived) {
        watch_.transactionArrived(*transaction);
    }
}

bool ZUDPaymentManager::shouldDismissFlowInsteadOfPresentingScreen(
    const std::shared_ptr<KLVJSSignupScreen>& screen) const {
    const auto transaction = checkoutTransaction();
    // A transaction exists only if checkoutRequest_ does, as checkoutTransaction() returns null
    // otherwise. The test for it must therefore stay ahead of the skipScreenOptions call, which
    // dereferences the request. A skippable screen is still presented if the payment has not
    // succeeded or the request lacks the success option.
    return screen && screen->isSkippable() && transaction &&
           transaction->status() == KLVCheckoutTransactionStatusSuccess &&
           (checkoutRequest_->skipScreenOptions() & KLVSkipScreenOptionSuccess) != 0;
}

std::optional<std::string> ZUDPaymentManager::encryptString(const std::optional<std::string>& text,
                                                            const std::string& key) {
    return ZUDCardDataEncryption::encryptString(text, key);
}

} // namespace payment
