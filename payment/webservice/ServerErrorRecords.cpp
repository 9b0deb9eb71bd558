/*
 * Turns the data dictionary of a server error into typed records. Both functions fetch the data
 * through `dataDict` and look up one key; missing data or a missing key gives none or null.
 */
#include "payment/webservice/ServerErrorRecords.h"

#include "payment/model/JsonAccess.h"
#include "payment/webservice/WebServiceErrors.h"

namespace payment::cashierWebService {

std::optional<std::vector<std::shared_ptr<KLVJSSignupError>>>
fieldValidationErrors(const platform::Error& error) {
    auto data = dataDict(error);
    const Json* validations = data ? arrayForKey(*data, "field_validations") : nullptr;
    if (!validations || validations->empty()) {
        return std::nullopt;
    }
    std::vector<std::shared_ptr<KLVJSSignupError>> errors;
    for (const auto& element : *validations) {
        // A refused element is skipped, so if all are refused the caller gets an empty list, not
        // none.
        if (auto record = KLVJSSignupError::initWithJson(&element)) {
            errors.push_back(std::move(record));
        }
    }
    return errors;
}

std::shared_ptr<KLVJSProposal> proposal(const platform::Error& error) {
    auto data = dataDict(error);
    const Json* object = data ? dictionaryForKey(*data, "proposal") : nullptr;
    return object ? KLVJSProposal::initWithJson(object) : nullptr;
}

} // namespace payment::cashierWebService
