/*
 * Manages the merchant's catalogue on the back end: shelves, products with their pictures, and VAT
 * rates. A public method turns its arguments into named parameters, decides whether they are
 * usable, and hands both to catalogueCall, which checks that verdict and the login, adds the token
 * and sends the request. The answer function given to answerWith turns the result into what the
 * caller asked for, while failWith carries guard failures to the same completion. Apart from the
 * login, nothing here is kept between calls, so the calls need no order among themselves.
 */
#include "payment/model/Keyword.h"
#include "payment/model/OptionalValue.h"
#include "payment/webservice/CatalogueAnswer.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/NRVCashierWebServiceConstants.h"
#include "platform/foundation/Base64.h"

namespace payment {

using catalogue::answerWith;
using catalogue::failWith;
using catalogue::readOptions;
using catalogue::recordAnswer;
using catalogue::recordOptions;
using catalogue::recordsAnswer;
using platform::Error;

namespace {

// Shelves and products count as deleted only on the exact answer "ok".
bool deletedAnswer(const Value& result) {
    // A result that is not text gives a null pointer here and counts as not deleted, as does "OK"
    // or any other spelling.
    const std::string* text = result.text();
    return text && *text == "ok";
}

} // namespace

// The arguments are judged before the login, so a bad argument is reported as such even when the
// merchant is logged out. Callers build the parameters before this check runs, which means that
// building them must cope with a missing record or identifier: hence optionalRecord and
// optionalValue in the calls below. The token is added only once both guards have passed.
void NRVCashierWebService::catalogueCall(bool valid, const std::function<void(const Error&)>& fail,
                                         const char* target, const char* method,
                                         NamedParameters parameters,
                                         const JSONRPCCallOptions& options,
                                         JSONRPCResponseHandler::Completion answer) {
    if (!valid) {
        fail(cashierWebService::invalidParameterError());
        return;
    }
    if (!loggedInOrFail(fail)) {
        return;
    }
    parameters.merge(tokenParameters());
    requestWithTarget(target, method, std::move(parameters), options, std::move(answer));
}

// An absent list and an empty one are treated alike: the key is left out, and nothing is refused.
// A caller that filters its ids down to none therefore asks for all shelves, not for no shelves.
void NRVCashierWebService::getShelfDetailsForIds(const std::optional<std::vector<long long>>& ids,
                                                 ShelvesCompletion completion) {
    NamedParameters parameters;
    // Without ids the back end answers the whole catalogue.
    if (ids && !ids->empty()) {
        parameters[kKeyShelfIds] = Value(Json(*ids));
    }
    catalogueCall(true, failWith(completion), kTargetShelf, kMethodGetShelfDetails,
                  std::move(parameters), readOptions<NRVJSShelf>(),
                  answerWith(completion, recordsAnswer<NRVJSShelf>));
}

void NRVCashierWebService::createShelfWithName(const std::string& name,
                                               ShelfCompletion completion) {
    // Only the empty name is refused; a name made of blanks goes to the back end as it is.
    catalogueCall(!name.empty(), failWith(completion), kTargetShelf, kMethodAddShelf,
                  {{kKeyName, Value(name)}}, recordOptions<NRVJSShelf>(),
                  answerWith(completion, recordAnswer<NRVJSShelf>));
}

void NRVCashierWebService::updateShelf(const std::shared_ptr<NRVJSShelf>& shelf,
                                       ShelfCompletion completion) {
    catalogueCall(shelf != nullptr, failWith(completion), kTargetShelf, kMethodUpdateShelf,
                  {{kKeyShelf, optionalRecord(shelf)}}, recordOptions<NRVJSShelf>(),
                  answerWith(completion, recordAnswer<NRVJSShelf>));
}

void NRVCashierWebService::deleteShelfForIdentifier(std::optional<long long> identifier,
                                                    SuccessCompletion completion) {
    // The test is for presence, not for value, so an identifier of 0 is sent. The options name no
    // record class because the answer is plain text, read by deletedAnswer.
    catalogueCall(identifier.has_value(), failWith(completion), kTargetShelf, kMethodDeleteShelf,
                  {{kKeyId, optionalValue(identifier)}}, JSONRPCCallOptions{},
                  answerWith(completion, deletedAnswer));
}

void NRVCashierWebService::createProduct(const std::shared_ptr<NRVJSProduct>& product,
                                         std::optional<long long> shelfId,
                                         ProductCompletion completion) {
    // A product that already has an identifier is refused, since creating it again would duplicate
    // it: product 12 has to go through updateProduct, which demands the identifier this call
    // forbids. The shelf id travels beside the product under its own key and is required too.
    catalogueCall(
        product && shelfId && !product->identifier(), failWith(completion), kTargetProduct,
        kMethodCreateProduct,
        {{kKeyProduct, optionalRecord(product)}, {kKeyProductShelfId, optionalValue(shelfId)}},
        recordOptions<NRVJSProduct>(), answerWith(completion, recordAnswer<NRVJSProduct>));
}

void NRVCashierWebService::updateProduct(const std::shared_ptr<NRVJSProduct>& product,
                                         ProductCompletion completion) {
    catalogueCall(product && product->identifier(), failWith(completion), kTargetProduct,
                  kMethodUpdateProduct, {{kKeyProduct, optionalRecord(product)}},
                  recordOptions<NRVJSProduct>(),
                  answerWith(completion, recordAnswer<NRVJSProduct>));
}

void NRVCashierWebService::deleteProductWithId(std::optional<long long> identifier,
                                               SuccessCompletion completion) {
    catalogueCall(identifier.has_value(), failWith(completion), kTargetProduct,
                  kMethodDeleteProduct, {{kKeyId, optionalValue(identifier)}}, JSONRPCCallOptions{},
                  answerWith(completion, deletedAnswer));
}

void NRVCashierWebService::addImageData(const std::optional<platform::Bytes>& jpeg,
                                        std::optional<long long> productId,
                                        TextCompletion completion) {
    // An empty picture is refused like a missing one, and so is a picture without a product to
    // attach it to.
    bool valid = jpeg && !jpeg->empty() && productId;
    NamedParameters parameters{{kKeyProductId, optionalValue(productId)},
                               {kKeyImageMimeType, Value(kImageMimeTypeJpeg)}};
    // Dereferencing an absent optional is undefined, so the encoding waits for the verdict;
    // otherwise catalogueCall refuses the request without the data. Base64 turns 3 bytes into 4
    // characters, so a 300,000 byte picture adds 400,000 characters to the request.
    if (valid) {
        parameters[kKeyImageFileData] = Value(platform::base64Encode(*jpeg));
    }
    catalogueCall(valid, failWith(completion), kTargetUpload, kMethodAddPicture,
                  std::move(parameters), recordOptions<NRVJSProduct>(),
                  answerWith(completion, [](const Value& result) -> std::optional<std::string> {
                      // The back end answers with the product, of which the caller gets just the
                      // image address. An unreadable product and a product without an address both
                      // end as nullopt.
                      auto product = recordOf<NRVJSProduct>(result);
                      return product ? product->imageUrl() : std::nullopt;
                  }));
}

void NRVCashierWebService::getVatsWithCompletionBlock(VatsCompletion completion) {
    catalogueCall(true, failWith(completion), kTargetCommon, kMethodGetVats, {},
                  readOptions<NRVJSVat>(), answerWith(completion, recordsAnswer<NRVJSVat>));
}

void NRVCashierWebService::createVat(const std::shared_ptr<NRVJSVat>& vat,
                                     VatCompletion completion) {
    // As with products, the identifier separates creating from updating: a rate that has one is
    // refused here, and one without is refused by updateVat.
    catalogueCall(vat && !vat->identifier(), failWith(completion), kTargetCommon, kMethodCreateVat,
                  {{kKeyVat, optionalRecord(vat)}}, recordOptions<NRVJSVat>(),
                  answerWith(completion, recordAnswer<NRVJSVat>));
}

void NRVCashierWebService::updateVat(const std::shared_ptr<NRVJSVat>& vat,
                                     VatCompletion completion) {
    // The rate travels without its default flag, so the answer cannot carry it back.
    std::optional<bool> wasDefault = vat ? vat->defaultVAT() : std::nullopt;
    catalogueCall(vat && vat->identifier(), failWith(completion), kTargetCommon, kMethodUpdateVat,
                  {{kKeyVat, optionalRecord(vat)}}, recordOptions<NRVJSVat>(),
                  answerWith(completion, [wasDefault](const Value& result) {
                      // The flag was copied before the request went out, so a change the caller
                      // makes to its own record in the meantime does not reach the answer. It is
                      // put back only on a readable record; a null one is passed on as it is.
                      auto updated = recordOf<NRVJSVat>(result);
                      if (updated) {
                          updated->setDefaultVAT(wasDefault);
                      }
                      return updated;
                  }));
}

void NRVCashierWebService::deleteVatWithIdentifier(std::optional<long long> identifier,
                                                   DeletedIdentifierCompletion completion) {
    catalogueCall(
        identifier.has_value(), failWith(completion), kTargetCommon, kMethodDeleteVat,
        {{kKeyId, optionalValue(identifier)}}, JSONRPCCallOptions{},
        answerWith(completion, [identifier](const Value& result) -> std::optional<long long> {
            // Unlike shelves and products, "OK" counts here.
            const std::string* text = result.text();
            bool ok = text && asciiLowercased(*text) == "ok";
            return ok ? identifier : std::nullopt;
        }));
}

} // namespace payment
