#include "payment/webservice/CatalogueAnswer.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/NRVCashierWebServiceConstants.h"

namespace payment {

using catalogue::answerWith;
using catalogue::createOptions;
using catalogue::failWith;
using catalogue::parametersOrFail;
using platform::Error;

namespace {

// A missing label and an empty one are the same label.
bool sameLabel(const NRVJSPrice& left, const NRVJSPrice& right) {
    return left.label().value_or("") == right.label().value_or("");
}

// The back end answers a new price with the whole product, so the new price is the one the
// local product did not know that has the sent label and amount.
std::shared_ptr<NRVJSPrice> addedPrice(const NRVJSProduct& answered, const NRVJSProduct& local,
                                       const NRVJSPrice& sent) {
    for (const auto& candidate : answered.prices()) {
        if (!local.priceForIdentifier(candidate->identifierNumber()) &&
            sameLabel(*candidate, sent) && candidate->decimalValue() == sent.decimalValue()) {
            return candidate;
        }
    }
    return nullptr;
}

} // namespace

void NRVCashierWebService::createPrice(const std::shared_ptr<NRVJSPrice>& price,
                                       const std::shared_ptr<NRVJSProduct>& product,
                                       PriceCompletion completion) {
    auto fail = failWith(completion);
    bool valid = price && product && product->identifier() && !price->identifier();
    if (!parametersOrFail(valid, fail) || !loggedInOrFail(fail)) {
        return;
    }
    NamedParameters parameters = tokenParameters();
    parameters[kKeyProductId] = Value(Json(*product->identifier()));
    parameters[kKeyProductPrice] = Value(RecordPtr(price));
    requestWithTarget(kTargetProduct, kMethodCreatePrice, std::move(parameters),
                      createOptions(ResultClass::of<NRVJSProduct>()),
                      answerWith(std::move(completion), [price, product](const Value& result) {
                          auto answered = recordOf<NRVJSProduct>(result);
                          return answered ? addedPrice(*answered, *product, *price) : nullptr;
                      }));
}

void NRVCashierWebService::updatePrice(const std::shared_ptr<NRVJSPrice>& price,
                                       PriceCompletion completion) {
    auto fail = failWith(completion);
    if (!parametersOrFail(price && price->identifier(), fail) || !loggedInOrFail(fail)) {
        return;
    }
    NamedParameters parameters = tokenParameters();
    parameters[kKeyProductPrice] = Value(RecordPtr(price));
    std::optional<double> identifier = price->identifierNumber();
    requestWithTarget(kTargetProduct, kMethodUpdatePrice, std::move(parameters),
                      JSONRPCCallOptions{ResultClass::of<NRVJSProduct>()},
                      answerWith(std::move(completion), [identifier](const Value& result) {
                          auto answered = recordOf<NRVJSProduct>(result);
                          return answered ? answered->priceForIdentifier(identifier) : nullptr;
                      }));
}

// A failed deletion still names the price it was about; the catalogue store decides by the
// error alone.
void NRVCashierWebService::deletePriceWithIdentifier(std::optional<long long> identifier,
                                                     DeletedIdentifierCompletion completion) {
    auto fail = failWith(completion);
    if (!parametersOrFail(identifier.has_value(), fail) || !loggedInOrFail(fail)) {
        return;
    }
    NamedParameters parameters = tokenParameters();
    parameters[kKeyId] = Value(Json(*identifier));
    requestWithTarget(kTargetProduct, kMethodDeletePrice, std::move(parameters),
                      JSONRPCCallOptions{ResultClass::of<NRVJSProduct>()},
                      [completion, identifier](const JSONRPCMethodCall&, const Value& result,
                                               const std::optional<Error>& error) {
                          if (!completion) {
                              return;
                          }
                          auto answered = error ? nullptr : recordOf<NRVJSProduct>(result);
                          bool stillListed =
                              answered && answered->priceForIdentifier(double(*identifier));
                          auto deleted = stillListed ? std::nullopt : identifier;
                          onMainQueue([=] { completion(deleted, error); });
                      });
}

} // namespace payment
