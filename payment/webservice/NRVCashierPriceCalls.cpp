/*
 * Creates, changes and deletes the prices of a product in the back end's catalogue. Each method
 * gives catalogueCall a precondition, a failure handler, the method and parameters to send, and a
 * handler for the answer. The back end replies with a product and not with a price, so each
 * handler looks inside that product to learn what became of the price in question.
 */
#include "payment/model/OptionalValue.h"
#include "payment/webservice/CatalogueAnswer.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/NRVCashierWebServiceConstants.h"

namespace payment {

using catalogue::answerWith;
using catalogue::failWith;
using catalogue::recordOptions;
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
    // With local prices 1 and 2 and an answer listing 1, 2 and 3, the first two are skipped as
    // known and 3 is returned if its label and amount match. The local product must therefore not
    // have taken in the answer yet. The first match wins, and no match gives null.
    for (const auto& candidate : answered.prices()) {
        if (!local.priceForIdentifier(candidate->identifierNumber()) &&
            sameLabel(*candidate, sent) && candidate->decimalValue() == sent.decimalValue()) {
            return candidate;
        }
    }
    return nullptr;
}

} // namespace

// Needs a product that already has an identifier and a price that has none, since a price with an
// identifier belongs to updatePrice.
void NRVCashierWebService::createPrice(const std::shared_ptr<NRVJSPrice>& price,
                                       const std::shared_ptr<NRVJSProduct>& product,
                                       PriceCompletion completion) {
    std::optional<long long> productId = product ? product->identifier() : std::nullopt;
    // The parameters are built even when the precondition is false, so they go through
    // optionalValue and optionalRecord, which are given the possibly empty values undereferenced.
    // The handler holds both records, keeping them alive until the answer is compared with them.
    catalogueCall(
        price && productId && !price->identifier(), failWith(completion), kTargetProduct,
        kMethodCreatePrice,
        {{kKeyProductId, optionalValue(productId)}, {kKeyProductPrice, optionalRecord(price)}},
        recordOptions<NRVJSProduct>(),
        answerWith(completion, [price, product](const Value& result) {
            auto answered = recordOf<NRVJSProduct>(result);
            return answered ? addedPrice(*answered, *product, *price) : nullptr;
        }));
}

void NRVCashierWebService::updatePrice(const std::shared_ptr<NRVJSPrice>& price,
                                       PriceCompletion completion) {
    // Read now and captured by value, so a later change to the price object does not alter which
    // price is looked up in the answer.
    std::optional<double> identifier = price ? price->identifierNumber() : std::nullopt;
    catalogueCall(price && price->identifier(), failWith(completion), kTargetProduct,
                  kMethodUpdatePrice, {{kKeyProductPrice, optionalRecord(price)}},
                  recordOptions<NRVJSProduct>(),
                  answerWith(completion, [identifier](const Value& result) {
                      auto answered = recordOf<NRVJSProduct>(result);
                      return answered ? answered->priceForIdentifier(identifier) : nullptr;
                  }));
}

// A failed deletion still names the price it was about; the catalogue store decides by the
// error alone.
void NRVCashierWebService::deletePriceWithIdentifier(std::optional<long long> identifier,
                                                     DeletedIdentifierCompletion completion) {
    catalogueCall(identifier.has_value(), failWith(completion), kTargetProduct, kMethodDeletePrice,
                  {{kKeyId, optionalValue(identifier)}}, recordOptions<NRVJSProduct>(),
                  [completion, identifier](const JSONRPCMethodCall&, const Value& result,
                                           const std::optional<Error>& error) {
                      if (!completion) {
                          return;
                      }
                      auto answered = error ? nullptr : recordOf<NRVJSProduct>(result);
                      // Success is judged by absence. If price 7 is deleted and the answered
                      // product still lists 7, the completion gets no identifier; if 7 is gone, it
                      // gets 7. An answer that yields no product counts as not listing it.
                      bool stillListed =
                          answered && answered->priceForIdentifier(double(*identifier));
                      auto deleted = stillListed ? std::nullopt : identifier;
                      onMainQueue([=] { completion(deleted, error); });
                  });
}

} // namespace payment
