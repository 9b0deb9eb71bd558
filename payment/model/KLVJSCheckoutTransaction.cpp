/*
 * Maps the transaction's fields to their JSON keys and turns the stored result into a three-way
 * status, on which success() in the header relies.
 */
#include "payment/model/KLVJSCheckoutTransaction.h"

namespace payment {

const TablePtr& KLVJSCheckoutTransaction::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"transactionCode", D::descriptorForStringWithJsonKey("tx_code", true)},
        {"transactionResultNumber", D::descriptorForNumberWithJsonKey("tx_result", true)},
        {"additionalInfo",
         D::descriptorWithJsonKey("info", ValueType::dictionary(), Value(), true)},
    });
    return table;
}

KLVCheckoutTransactionStatus KLVJSCheckoutTransaction::status() const {
    const std::optional<bool> result = boolValue("transactionResultNumber");
    // A result that cannot be read stays Unknown and is not counted as Failure, so callers can
    // tell a missing outcome from a negative one.
    if (!result) {
        return KLVCheckoutTransactionStatusUnknown;
    }
    return *result ? KLVCheckoutTransactionStatusSuccess : KLVCheckoutTransactionStatusFailure;
}

} // namespace payment
