/*
 * Gives typed access to a transaction's code, result and additional info, which the record base
 * holds under property names. The status is worked out from the stored result on each call, so it
 * follows a change made through the setters.
 */
#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/OptionalValue.h"

#include <optional>
#include <string>

namespace payment {

inline constexpr const char* kKeyTransactionId = "transaction_id";
inline constexpr const char* kKeyTransaction = "transaction";

// Unknown is 0, so a zero-initialised status claims no outcome.
enum KLVCheckoutTransactionStatus : int {
    KLVCheckoutTransactionStatusUnknown = 0,
    KLVCheckoutTransactionStatusSuccess = 1,
    KLVCheckoutTransactionStatusFailure = 2,
};

// The outcome of a transaction inside a checkout result or a gateway answer.
class KLVJSCheckoutTransaction : public JSONRecord<KLVJSCheckoutTransaction> {
public:
    static constexpr const char* kClassName = "KLVJSCheckoutTransaction";

    const TablePtr& jsonDescriptors() const override;

    // The name passed here is the property name from the descriptor table and not the JSON key,
    // which is "tx_code".
    std::optional<std::string> transactionCode() const { return stringValue("transactionCode"); }
    void setTransactionCode(const std::optional<std::string>& v) {
        setValue("transactionCode", optionalValue(v));
    }
    const Json* transactionResultNumber() const { return numberValue("transactionResultNumber"); }
    void setTransactionResultNumber(const std::optional<Json>& v) {
        setValue("transactionResultNumber", optionalValue(v));
    }
    const Json* additionalInfo() const { return dictionaryValue("additionalInfo"); }
    void setAdditionalInfo(const std::optional<Json>& v) {
        setValue("additionalInfo", optionalValue(v));
    }

    KLVCheckoutTransactionStatus status() const;
    // False for Unknown as well as for Failure, so a false answer alone does not prove that the
    // transaction failed; use status() to tell them apart.
    bool success() const { return status() == KLVCheckoutTransactionStatusSuccess; }
    // Stores 1 or 0 as the result.
    void setSuccess(bool success) { setTransactionResultNumber(Json(success ? 1 : 0)); }
};

} // namespace payment
