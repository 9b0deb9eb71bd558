#include "payment/model/Keyword.h"
#include "payment/webservice/CatalogueAnswer.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/NRVCashierWebServiceConstants.h"
#include "platform/foundation/Base64.h"

namespace payment {

using catalogue::answerWith;
using catalogue::createOptions;
using catalogue::failWith;
using catalogue::parametersOrFail;
using catalogue::recordAnswer;
using catalogue::recordsAnswer;

namespace {

const std::string* textOf(const Value& result) {
    const Json* json = result.json();
    return json ? json->get_ptr<const std::string*>() : nullptr;
}

// Shelves and products count as deleted only on the exact answer "ok".
bool deletedAnswer(const Value& result) {
    const std::string* text = textOf(result);
    return text && *text == "ok";
}

} // namespace

void NRVCashierWebService::getShelfDetailsForIds(const std::optional<std::vector<long long>>& ids,
                                                 ShelvesCompletion completion) {
    if (!loggedInOrFail(failWith(completion))) {
        return;
    }
    NamedParameters parameters = tokenParameters();
    // Without ids the back end answers the whole catalogue.
    if (ids && !ids->empty()) {
        parameters[kKeyShelfIds] = Value(Json(*ids));
    }
    requestWithTarget(kTargetShelf, kMethodGetShelfDetails, std::move(parameters),
                      JSONRPCCallOptions{ResultClass::of<NRVJSShelf>()},
                      answerWith(std::move(completion), recordsAnswer<NRVJSShelf>));
}

void NRVCashierWebService::createShelfWithName(const std::string& name,
                                               ShelfCompletion completion) {
    auto fail = failWith(completion);
    if (!parametersOrFail(!name.empty(), fail) || !loggedInOrFail(fail)) {
        return;
    }
    NamedParameters parameters = tokenParameters();
    parameters[kKeyName] = Value(name);
    requestWithTarget(kTargetShelf, kMethodAddShelf, std::move(parameters),
                      createOptions(ResultClass::of<NRVJSShelf>()),
                      answerWith(std::move(completion), recordAnswer<NRVJSShelf>));
}

void NRVCashierWebService::updateShelf(const std::shared_ptr<NRVJSShelf>& shelf,
                                       ShelfCompletion completion) {
    auto fail = failWith(completion);
    if (!parametersOrFail(shelf != nullptr, fail) || !loggedInOrFail(fail)) {
        return;
    }
    NamedParameters parameters = tokenParameters();
    parameters[kKeyShelf] = Value(RecordPtr(shelf));
    requestWithTarget(kTargetShelf, kMethodUpdateShelf, std::move(parameters),
                      JSONRPCCallOptions{ResultClass::of<NRVJSShelf>()},
                      answerWith(std::move(completion), recordAnswer<NRVJSShelf>));
}

void NRVCashierWebService::deleteShelfForIdentifier(std::optional<long long> identifier,
                                                    SuccessCompletion completion) {
    auto fail = failWith(completion);
    if (!parametersOrFail(identifier.has_value(), fail) || !loggedInOrFail(fail)) {
        return;
    }
    NamedParameters parameters = tokenParameters();
    parameters[kKeyId] = Value(Json(*identifier));
    requestWithTarget(kTargetShelf, kMethodDeleteShelf, std::move(parameters), JSONRPCCallOptions{},
                      answerWith(std::move(completion), deletedAnswer));
}

void NRVCashierWebService::createProduct(const std::shared_ptr<NRVJSProduct>& product,
                                         std::optional<long long> shelfId,
                                         ProductCompletion completion) {
    auto fail = failWith(completion);
    bool valid = product && shelfId && !product->identifier();
    if (!parametersOrFail(valid, fail) || !loggedInOrFail(fail)) {
        return;
    }
    NamedParameters parameters = tokenParameters();
    parameters[kKeyProduct] = Value(RecordPtr(product));
    parameters[kKeyProductShelfId] = Value(Json(*shelfId));
    requestWithTarget(kTargetProduct, kMethodCreateProduct, std::move(parameters),
                      createOptions(ResultClass::of<NRVJSProduct>()),
                      answerWith(std::move(completion), recordAnswer<NRVJSProduct>));
}

void NRVCashierWebService::updateProduct(const std::shared_ptr<NRVJSProduct>& product,
                                         ProductCompletion completion) {
    auto fail = failWith(completion);
    if (!parametersOrFail(product && product->identifier(), fail) || !loggedInOrFail(fail)) {
        return;
    }
    NamedParameters parameters = tokenParameters();
    parameters[kKeyProduct] = Value(RecordPtr(product));
    requestWithTarget(kTargetProduct, kMethodUpdateProduct, std::move(parameters),
                      JSONRPCCallOptions{ResultClass::of<NRVJSProduct>()},
                      answerWith(std::move(completion), recordAnswer<NRVJSProduct>));
}

void NRVCashierWebService::deleteProductWithId(std::optional<long long> identifier,
                                               SuccessCompletion completion) {
    auto fail = failWith(completion);
    if (!parametersOrFail(identifier.has_value(), fail) || !loggedInOrFail(fail)) {
        return;
    }
    NamedParameters parameters = tokenParameters();
    parameters[kKeyId] = Value(Json(*identifier));
    requestWithTarget(kTargetProduct, kMethodDeleteProduct, std::move(parameters),
                      JSONRPCCallOptions{}, answerWith(std::move(completion), deletedAnswer));
}

void NRVCashierWebService::addImageData(const std::optional<platform::Bytes>& jpeg,
                                        std::optional<long long> productId,
                                        TextCompletion completion) {
    auto fail = failWith(completion);
    bool valid = jpeg && !jpeg->empty() && productId;
    if (!parametersOrFail(valid, fail) || !loggedInOrFail(fail)) {
        return;
    }
    NamedParameters parameters = tokenParameters();
    parameters[kKeyProductId] = Value(Json(*productId));
    parameters[kKeyImageFileData] = Value(platform::base64Encode(*jpeg));
    parameters[kKeyImageMimeType] = Value(kImageMimeTypeJpeg);
    requestWithTarget(
        kTargetUpload, kMethodAddPicture, std::move(parameters),
        createOptions(ResultClass::of<NRVJSProduct>()),
        answerWith(std::move(completion), [](const Value& result) -> std::optional<std::string> {
            auto product = recordOf<NRVJSProduct>(result);
            return product ? product->imageUrl() : std::nullopt;
        }));
}

void NRVCashierWebService::getVatsWithCompletionBlock(VatsCompletion completion) {
    if (!loggedInOrFail(failWith(completion))) {
        return;
    }
    requestWithTarget(kTargetCommon, kMethodGetVats, tokenParameters(),
                      JSONRPCCallOptions{ResultClass::of<NRVJSVat>()},
                      answerWith(std::move(completion), recordsAnswer<NRVJSVat>));
}

void NRVCashierWebService::createVat(const std::shared_ptr<NRVJSVat>& vat,
                                     VatCompletion completion) {
    auto fail = failWith(completion);
    if (!parametersOrFail(vat && !vat->identifier(), fail) || !loggedInOrFail(fail)) {
        return;
    }
    NamedParameters parameters = tokenParameters();
    parameters[kKeyVat] = Value(RecordPtr(vat));
    requestWithTarget(kTargetCommon, kMethodCreateVat, std::move(parameters),
                      createOptions(ResultClass::of<NRVJSVat>()),
                      answerWith(std::move(completion), recordAnswer<NRVJSVat>));
}

void NRVCashierWebService::updateVat(const std::shared_ptr<NRVJSVat>& vat,
                                     VatCompletion completion) {
    auto fail = failWith(completion);
    if (!parametersOrFail(vat && vat->identifier(), fail) || !loggedInOrFail(fail)) {
        return;
    }
    NamedParameters parameters = tokenParameters();
    parameters[kKeyVat] = Value(RecordPtr(vat));
    // The rate travels without its default flag, so the answer cannot carry it back.
    std::optional<bool> wasDefault = vat->defaultVAT();
    requestWithTarget(kTargetCommon, kMethodUpdateVat, std::move(parameters),
                      JSONRPCCallOptions{ResultClass::of<NRVJSVat>()},
                      answerWith(std::move(completion), [wasDefault](const Value& result) {
                          auto updated = recordOf<NRVJSVat>(result);
                          if (updated) {
                              updated->setDefaultVAT(wasDefault);
                          }
                          return updated;
                      }));
}

void NRVCashierWebService::deleteVatWithIdentifier(std::optional<long long> identifier,
                                                   DeletedIdentifierCompletion completion) {
    auto fail = failWith(completion);
    if (!parametersOrFail(identifier.has_value(), fail) || !loggedInOrFail(fail)) {
        return;
    }
    NamedParameters parameters = tokenParameters();
    parameters[kKeyId] = Value(Json(*identifier));
    requestWithTarget(kTargetCommon, kMethodDeleteVat, std::move(parameters), JSONRPCCallOptions{},
                      answerWith(std::move(completion),
                                 [identifier](const Value& result) -> std::optional<long long> {
                                     // Unlike shelves and products, "OK" counts here.
                                     const std::string* text = textOf(result);
                                     bool ok = text && asciiLowercased(*text) == "ok";
                                     return ok ? identifier : std::nullopt;
                                 }));
}

} // namespace payment
