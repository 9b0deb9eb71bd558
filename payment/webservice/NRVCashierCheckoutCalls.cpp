/*
 * Takes payments through the payment back end and through a transaction gateway, and confirms,
 * cancels or looks up the checkouts made. A call checks its guards, collects parameters starting
 * from the token or the device context, lets the integrator's extras fill what is still free where
 * extras are accepted, and sends the request; the answer reaches the completion on the main queue.
 * A regular checkout runs in two steps, the checkout and then its confirmation, whose records are
 * combined for the caller. The client's unique id ties a checkout to a later status query. Guard
 * failures differ: some calls report them before returning, others through the main queue.
 */
#include "payment/webservice/JSONRPCConstants.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/NRVCashierWebServiceConstants.h"
#include "payment/webservice/PersistentIdentifier.h"
#include "payment/webservice/WebServiceAnswer.h"
#include "payment/webservice/WebServiceErrors.h"
#include "platform/foundation/Log.h"

#include <chrono>

namespace payment {

using platform::Error;

namespace {

// The integrator's extras come last but never replace what the call computed (amount, token,
// transaction id): a changed amount or another merchant's token would charge the wrong thing.
void mergeExtras(NamedParameters& parameters, const std::optional<NamedParameters>& extras) {
    if (!extras) {
        return;
    }
    // Since emplace leaves an existing key alone, the merge has to come after the computed
    // parameters are set. With a computed amount of "25.00", an extra of the same name holding
    // "1.00" is dropped and logged by name, without its value. A key the call left out, such as an
    // optional one that was not given, is still free for an extra to supply.
    for (const auto& [name, value] : *extras) {
        if (!parameters.emplace(name, value).second) {
            platform::log("NRVCashierWebService: extra parameter \"" + name +
                          "\" dropped, the call computes it");
        }
    }
}

// Wraps each item as a record pointer, leaving its conversion to the request. No items give an
// empty array, so the key is present in the request either way.
Value itemsValue(const auto& items) {
    ValueArray values;
    for (const auto& item : items) {
        values.emplace_back(RecordPtr(item));
    }
    return Value(std::move(values));
}

std::map<std::string, std::string> transactionHeader(const std::string& uniqueID) {
    // An empty id sends no header at all instead of a header with an empty value.
    if (uniqueID.empty()) {
        return {};
    }
    return {{"X-Transaction-Id", uniqueID}};
}

// A result the confirmation lacks is taken from the checkout's answer.
void fillFromCheckout(NRVJSCheckoutResult& confirmed, const NRVJSCheckoutResult& checkout) {
    // Changes the confirmation in place and touches just the fields it lacks, so where both
    // answers have a value the confirmation wins. For example, a confirmation with a transaction
    // code but no screens keeps its code and takes over the checkout's screens.
    if (!confirmed.transactionCode()) {
        confirmed.setTransactionCode(checkout.transactionCode());
    }
    if (!confirmed.merchantCode()) {
        confirmed.setMerchantCode(checkout.merchantCode());
    }
    if (confirmed.screens().empty()) {
        confirmed.setScreens(checkout.screens());
    }
    if (!confirmed.checkoutTransaction()) {
        confirmed.setCheckoutTransaction(checkout.checkoutTransaction());
    }
}

JSONRPCResponseHandler::Completion
checkoutResultAnswer(NRVCashierWebService::CheckoutResultCompletion completion) {
    // On an error the record is null. An answer without an error that cannot be read as a checkout
    // result also gives a null record, so a caller must test the record and not rely on the error
    // alone.
    return [completion](const JSONRPCMethodCall&, const Value& result,
                        const std::optional<Error>& error) {
        if (completion) {
            auto record = error ? nullptr : recordOf<NRVJSCheckoutResult>(result);
            onMainQueue([=] { completion(record, error); });
        }
    };
}

// A checkout answered without a checkout says nothing of the payment: it may have been taken.
Error noCheckoutAnswered() {
    // The empty-answer error is wrapped as an unknown outcome so that the caller does not read it
    // as a refusal and simply charges again.
    return cashierWebService::outcomeUnknownError(Error(
        JSONRPCInternalErrorDomain, JSONRPCEmptyAnswerErrorCode, JSONRPCEmptyAnswerErrorString));
}

// Guard failures of calls whose completion takes (result, error).
template <class Completion> auto failAtOnce(const Completion& completion) {
    // Runs the completion on the calling thread, before the guarded method returns. A caller must
    // therefore be ready for its completion while it is still inside the call, for instance when
    // it holds a lock.
    return [completion](const Error& error) {
        if (completion) {
            completion(nullptr, error);
        }
    };
}

// The counterpart of failAtOnce for calls that report guard failures and answers alike on the main
// queue. Both keep their own copy of the completion, so the method may move the original into the
// request afterwards.
template <class Completion> auto failThroughMainQueue(const Completion& completion) {
    return [completion](const Error& error) {
        if (completion) {
            onMainQueue([=] { completion(nullptr, error); });
        }
    };
}

} // namespace

// Shared by the regular checkout and the gateway checkout, so that both describe the same sale in
// the same way. These assignments overwrite, while mergeExtras does not; it must run before the
// extras are merged or their amounts would take the places first. The amounts are sent as text,
// which keeps them clear of floating-point rounding.
void NRVCashierWebService::addCheckoutAmounts(NamedParameters& parameters,
                                              const KLVCheckoutRequest& request,
                                              const std::string& uniqueID) {
    parameters[kKeyPaymentPriceItems] = itemsValue(request.priceIdItemsSafe());
    parameters[kKeyPaymentCustomItems] = itemsValue(request.customItemsSafe());
    parameters[kKeyCheckoutTimezone] = Value(checkoutTimestamp());
    parameters[kKeyPaymentTotalAmount] =
        Value(request.totalAmountIncludingTipSafe().stringValueTwoDecimalDigits());
    parameters[kKeyTransactionVatAmount] =
        Value(request.vatAmountSafe().stringValueTwoDecimalDigits());
    parameters[kKeyTransactionTipAmount] =
        Value(request.tipAmountSafe().stringValueTwoDecimalDigits());
    parameters[kKeyPaymentClientUniqueId] = Value(uniqueID);
}

std::string NRVCashierWebService::txGwURL(const std::string& path) const {
    std::string base = configuration_.txgURL();
    // Exactly one slash joins base and path, however the configuration is written: "gw//" with
    // "/api/x" and "gw" with "api/x" both give "gw/api/x". The emptiness test must come first,
    // because back() on an empty string is undefined; an empty base yields just "/api/x".
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    return base + (path.starts_with('/') ? "" : "/") + path;
}

void NRVCashierWebService::checkoutFlowWithCheckoutRequest(const KLVCheckoutRequest& request,
                                                           CheckoutObjectCompletion completion) {
    // The total is the one value this call insists on, and it is dereferenced further down. There
    // is no login guard: the current token is sent as it stands. A missing total is reported at
    // once, whereas the answer comes through the main queue.
    if (!request.totalAmount()) {
        if (completion) {
            completion(nullptr, cashierWebService::invalidParameterError());
        }
        return;
    }
    NamedParameters parameters = deviceContext();
    parameters[kKLVKeyAccessToken] = Value(currentAccessToken());
    parameters[kTransactionValueKey] = Value(request.totalAmount()->stringValueTwoDecimalDigits());
    parameters["terminal_mode"] = Value(Json(request.isTerminal()));
    auto options = request.paymentOptionsArray();
    // Without payment options the key is omitted, not sent as an empty list.
    if (!options.empty()) {
        parameters[kKeyPaymentOptions] = Value(Json(options));
    }
    mergeExtras(parameters, request.additionalParameters());
    requestWithTarget(kTargetPayment, "checkoutFlow", std::move(parameters),
                      JSONRPCCallOptions{ResultClass::of<KLVJSCheckoutObject>()},
                      [completion](const JSONRPCMethodCall&, const Value& result,
                                   const std::optional<Error>& error) {
                          if (completion) {
                              auto record = error ? nullptr : recordOf<KLVJSCheckoutObject>(result);
                              onMainQueue([=] { completion(record, error); });
                          }
                      });
}

// Charges the customer, then confirms the result. The completion can receive a record together
// with an error, which means the checkout was answered but its confirmation failed; treating that
// as a plain failure and paying again could charge twice.
void NRVCashierWebService::checkoutForPaymentType(
    NRVCheckoutPaymentType type, const KLVCheckoutRequest& request, const std::string& uniqueID,
    std::shared_ptr<NRVJSCard> card, const std::optional<Json>& signature,
    const std::optional<std::string>& customerPhone, CheckoutResultCompletion completion) {
    auto fail = failAtOnce(completion);
    if (!loggedInOrFail(fail)) {
        return;
    }
    NamedParameters parameters = tokenParameters();
    addApps(parameters);
    addCheckoutAmounts(parameters, request, uniqueID);
    // A card payment is the unmarked case: the type is sent, as a number, only for the other
    // kinds.
    if (type != NRVCheckoutPaymentTypeCard) {
        parameters[kKeyTransactionPaymentType] = Value(Json(long(type)));
    }
    if (card) {
        parameters[kKeyCard] = Value(RecordPtr(card));
    }
    if (signature) {
        parameters[kKeySignCardAuthSignature] = Value(*signature);
    }
    if (customerPhone) {
        parameters[kKeyCheckoutCustomerPhone] = Value(*customerPhone);
    }
    mergeExtras(parameters, request.additionalParameters());
    // The answer may come after the service has been destroyed, and the lambda captures a bare
    // this. The weak pointer lets it find out before it calls confirmCheckoutResult on the object.
    std::weak_ptr<bool> alive = alive_;
    requestWithTarget(kTargetPayment, "checkout", std::move(parameters),
                      JSONRPCCallOptions{ResultClass::of<NRVJSCheckoutResult>(), 0,
                                         checkoutTimeoutInterval, false},
                      [=, this](const JSONRPCMethodCall&, const Value& result,
                                const std::optional<Error>& error) {
                          auto checkout = error ? nullptr : recordOf<NRVJSCheckoutResult>(result);
                          if (!checkout || alive.expired()) {
                              // A transport or back end error is passed on unchanged. When neither
                              // an error nor a readable checkout came, noCheckoutAnswered supplies
                              // the unknown outcome, so the caller is not left without an
                              // explanation.
                              auto failure = error || checkout ? error : noCheckoutAnswered();
                              if (completion) {
                                  onMainQueue([=] { completion(nullptr, failure); });
                              }
                              return;
                          }
                          // The lambda holds the checkout so that it can complete the confirmation
                          // or stand in for it. If the checkout has no unique id or status,
                          // confirmCheckoutResult refuses it without a request, and the caller
                          // still gets the checkout along with the invalid parameter error. The
                          // completion is called directly because confirmCheckoutResult already
                          // reports on the main queue.
                          confirmCheckoutResult(
                              checkout, [=](std::shared_ptr<NRVJSCheckoutResult> confirmed,
                                            ErrorRef confirmError) {
                                  if (!completion) {
                                      return;
                                  }
                                  if (confirmed) {
                                      fillFromCheckout(*confirmed, *checkout);
                                  }
                                  // The checkout was answered: the caller must learn of it even
                                  // when the confirmation failed, or the customer may be charged a
                                  // second time.
                                  completion(confirmed ? confirmed : checkout, confirmError);
                              });
                      });
}

void NRVCashierWebService::confirmCheckoutResult(const std::shared_ptr<NRVJSCheckoutResult>& result,
                                                 CheckoutResultCompletion completion) {
    auto fail = failThroughMainQueue(completion);
    if (!loggedInOrFail(fail)) {
        return;
    }
    // The null test has to come first, and the two optionals must hold values because both are
    // dereferenced for the parameters below.
    if (!result || !result->uniqueId() || !result->status()) {
        fail(cashierWebService::invalidParameterError());
        return;
    }
    NamedParameters parameters = tokenParameters();
    parameters["status"] = Value(*result->status());
    parameters[kKeyTransactionId] = Value(*result->uniqueId());
    requestWithTarget(kTargetPayment, "confirmCheckout", std::move(parameters),
                      JSONRPCCallOptions{ResultClass::of<NRVJSCheckoutResult>(), 0, 10, false},
                      checkoutResultAnswer(std::move(completion)));
}

void NRVCashierWebService::cancelCheckoutWithCheckoutResult(
    const std::shared_ptr<NRVJSCheckoutResult>& result, CheckoutResultCompletion completion) {
    auto fail = failThroughMainQueue(completion);
    if (!loggedInOrFail(fail)) {
        return;
    }
    // Only a checkout in status 7 can be cancelled from here; any other status is refused without
    // asking the back end. The null test guards the two reads after it.
    if (!result || result->checkoutStatus() != 7 || !result->uniqueId()) {
        fail(cashierWebService::invalidParameterError());
        return;
    }
    NamedParameters parameters = tokenParameters();
    parameters[kKeyTransactionId] = Value(*result->uniqueId());
    requestWithTarget(kTargetPayment, "cancelCheckout", std::move(parameters),
                      JSONRPCCallOptions{ResultClass::of<NRVJSCheckoutResult>()},
                      checkoutResultAnswer(std::move(completion)));
}

// Looks a checkout up by the id the client chose, not by the back end's transaction id. It has to
// be the uniqueID given to the checkout, which addCheckoutAmounts sent under the same key, so a
// caller must keep that id to learn the fate of a payment whose answer was lost.
void NRVCashierWebService::getTransactionStatusForClientUniqueId(
    const std::string& uniqueId, CheckoutResultCompletion completion) {
    auto fail = failThroughMainQueue(completion);
    if (!loggedInOrFail(fail)) {
        return;
    }
    if (uniqueId.empty()) {
        fail(cashierWebService::invalidParameterError());
        return;
    }
    NamedParameters parameters = tokenParameters();
    parameters[kKeyPaymentClientUniqueId] = Value(uniqueId);
    requestWithTarget(kTargetPayment, "getTransactionStatus", std::move(parameters),
                      JSONRPCCallOptions{ResultClass::of<NRVJSCheckoutResult>(), 1, 10.0, true},
                      checkoutResultAnswer(std::move(completion)));
}

// Pays for a single item by card with the configured merchant key in place of a login token, so no
// login is checked. Missing card fields or a missing item reference are sent as empty text,
// leaving it to the back end to reject them.
void NRVCashierWebService::ecommerceCheckoutWithCardHoldeName(
    const std::optional<std::string>& holderName, const std::optional<std::string>& cardNumber,
    const std::optional<std::string>& expiry, const std::optional<std::string>& cvv,
    const std::optional<std::string>& itemRef, const std::optional<std::string>& sessionID,
    TextCompletion completion) {
    NamedParameters parameters = deviceContext();
    parameters[kKeyCard] = Value(Json{{"name", holderName.value_or("")},
                                      {"number", cardNumber.value_or("")},
                                      {"cvv", cvv.value_or("")},
                                      {"expiration", expiry.value_or("")}});
    parameters["merchant_key"] = Value(configuration_.ecommerceMerchantKey());
    // The id is new on each call and is not handed to the caller, so repeating the call makes a
    // separate checkout and not a repetition of the first.
    parameters[kKeyPaymentClientUniqueId] = Value(PersistentIdentifier::newUUID());
    parameters[kKeyPaymentPriceItems] =
        Value(Json::array({{{"id", itemRef.value_or("")}, {"quantity", 1}}}));
    if (sessionID) {
        parameters[kKeyGetNextStepSessionID] = Value(*sessionID);
    }
    requestWithTarget(kTargetPayment, "ecommerceCheckout", std::move(parameters),
                      JSONRPCCallOptions{ResultClass::of<NRVJSCheckoutResult>(), 1, 10, false},
                      [completion](const JSONRPCMethodCall&, const Value& result,
                                   const std::optional<Error>& error) {
                          if (!completion) {
                              return;
                          }
                          auto record = recordOf<NRVJSCheckoutResult>(result);
                          // A failure gives an empty text, not nullopt, because the ternary turns
                          // the empty string into a filled optional. nullopt appears when the
                          // result was readable but carried no transaction code.
                          std::optional<std::string> code =
                              record && !error ? record->transactionCode() : std::string();
                          onMainQueue([=] { completion(code, error); });
                      });
}

void NRVCashierWebService::checkoutTxGwWithRequest(const KLVCheckoutRequest& request,
                                                   const std::optional<std::string>& uniqueID,
                                                   bool requiresKey,
                                                   TxGwResultCompletion completion) {
    auto fail = failAtOnce(completion);
    if (!loggedInOrFail(fail)) {
        return;
    }
    // An absent id is refused, but an empty one passes; transactionHeader then leaves the header
    // out while the parameter is sent empty.
    if (!uniqueID || !request.totalAmount()) {
        fail(cashierWebService::invalidParameterError());
        return;
    }
    NamedParameters parameters = tokenParameters();
    addApps(parameters);
    addCheckoutAmounts(parameters, request, *uniqueID);
    parameters["client_start_time"] = Value(timeStampText(std::chrono::system_clock::now()));
    parameters["requires_key"] = Value(Json(requiresKey));
    mergeExtras(parameters, request.additionalParameters());
    // The id travels twice, as a parameter and as a header. The target is a full address built
    // from the configured gateway, unlike the fixed targets used for the payment back end.
    requestWithTarget(txGwURL("/api/checkout/v0"), "checkout", std::move(parameters),
                      JSONRPCCallOptions{ResultClass::of<KLVJSCheckoutTxGwResult>(), 0,
                                         txGwTimeoutInterval, false, transactionHeader(*uniqueID)},
                      [completion](const JSONRPCMethodCall&, const Value& result,
                                   const std::optional<Error>& error) {
                          if (completion) {
                              auto record =
                                  error ? nullptr : recordOf<KLVJSCheckoutTxGwResult>(result);
                              onMainQueue([=] { completion(record, error); });
                          }
                      });
}

// Sends one step of a gateway payment, where the endpoint becomes the end of the path and the name
// becomes the method: endpoint "start" is sent to "/api/payment/start". Without a completion
// nothing is sent at all, unlike the checkouts above, which run even when nobody listens.
void NRVCashierWebService::requestToTxGwWithEndpointName(
    const std::string& endpoint, const std::string& name, const std::string& clientUniqueID,
    const std::optional<NamedParameters>& params, TxGwStepCompletion completion) {
    if (!completion) {
        return;
    }
    if (!isLoggedIn() || name.empty() || endpoint.empty()) {
        // Guard failures arrive without an error object, so a caller has to look at the success
        // flag and not at the error to notice them.
        onMainQueue([completion] { completion(false, std::nullopt, nullptr); });
        return;
    }
    NamedParameters parameters = tokenParameters();
    addApps(parameters);
    addLanguagePair(parameters);
    mergeExtras(parameters, params);
    // No record class is named in the options; the raw answer goes to txGwStepOutcome, which
    // builds the response itself.
    requestWithTarget(
        txGwURL("/api/payment/" + endpoint), name, std::move(parameters),
        JSONRPCCallOptions{{}, 0, txGwTimeoutInterval, false, transactionHeader(clientUniqueID)},
        [completion](const JSONRPCMethodCall&, const Value& result,
                     const std::optional<Error>& error) {
            auto outcome = txGwStepOutcome(result, error);
            onMainQueue([=] { completion(outcome.success, error, outcome.response); });
        });
}

// Without a connection the step failed: the caller's state machine hears the offline error and
// no response, never a success it would take as the gateway's answer.
NRVCashierWebService::TxGwStepOutcome NRVCashierWebService::txGwStepOutcome(const Value& result,
                                                                            ErrorRef error) {
    // An answer that is not a dictionary is handled like an error and gives the default outcome.
    // Success means only that a dictionary arrived: whether the gateway accepted the step has to
    // be read from the response.
    const Json* answer = error ? nullptr : dictionaryOf(result);
    if (!answer) {
        return {};
    }
    return {true, KLVJSCheckoutTXGWResponse::responseWithDictionary(*answer)};
}

} // namespace payment
