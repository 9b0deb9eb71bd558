/*
 * Holds the refund terms as text and converts authentication and disclaimer to codes on request.
 * The reference is also what the detail answer compares when it looks for an item by refund
 * reference.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSHistoryCodes.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// The terms of refunding a transaction: the reference the refund call takes and the
// authentication it needs.
class KLVJSHistoryRefundDetail : public JSONRecord<KLVJSHistoryRefundDetail> {
public:
    static constexpr const char* kClassName = "KLVJSHistoryRefundDetail";

    const TablePtr& jsonDescriptors() const override;

    // A placeholder: reference "reference", password authentication, no disclaimer.
    static std::shared_ptr<KLVJSHistoryRefundDetail> dummyReference();

    std::optional<std::string> reference() const { return stringValue("reference"); }
    // An empty optional is accepted; a record left without a reference is then not found by
    // detailItemWithRefundReference.
    void setReference(const std::optional<std::string>& v) {
        setValue("reference", optionalValue(v));
    }
    std::optional<std::string> authenticationTypeString() const {
        return stringValue("authenticationTypeString");
    }
    void setAuthenticationTypeString(const std::optional<std::string>& v) {
        setValue("authenticationTypeString", optionalValue(v));
    }
    std::optional<std::string> disclaimerTypeString() const {
        return stringValue("disclaimerTypeString");
    }

    // Worked out from the stored text on each call, so a change made through
    // setAuthenticationTypeString shows at the next call.
    KLVRefundAuthenticationType authenticationType() const {
        return refundAuthenticationTypeForString(authenticationTypeString());
    }
    KLVRefundDisclaimerType disclaimerType() const {
        return refundDisclaimerTypeForString(disclaimerTypeString());
    }
};

} // namespace payment
