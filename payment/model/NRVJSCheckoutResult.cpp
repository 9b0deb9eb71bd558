/*
 * Binds a checkout result's properties to JSON keys and writes the result as log text. The generic
 * reader and writer work from this table, and the accessors in the header use the same names. A
 * name changed on one side only would make setters store the value outside the table, where
 * proxyForJson does not write it.
 */
#include "payment/model/NRVJSCheckoutResult.h"

#include "payment/model/JSONObjectArrayDescriptor.h"

namespace payment {

const TablePtr& NRVJSCheckoutResult::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"uniqueId", D::descriptorForNumberWithJsonKey(kKeyTransactionId)},
        {"transactionCode", D::descriptorForStringWithDefaultWithJsonKey("transaction_code", true)},
        {"merchantCode", D::descriptorForStringWithDefaultWithJsonKey("merchant_code", true)},
        {"status", D::descriptorForStringWithDefaultWithJsonKey("status", true)},
        {"title", D::descriptorForStringWithDefaultWithJsonKey("title", true)},
        {"message", D::descriptorForStringWithDefaultWithJsonKey("message", true)},
        {"serverTransactionID",
         D::descriptorForStringWithDefaultWithJsonKey("server_transaction_id", true)},
        {"screens", JSONObjectArrayDescriptor::descriptorWithJsonKey(
                        "screens", ValueType::record<KLVJSSignupScreen>(), Value(), true)},
        {"checkoutTransaction",
         D::descriptorWithJsonKey(kKeyTransaction, ValueType::record<KLVJSCheckoutTransaction>(),
                                  Value(), true)},
    });
    return table;
}

std::string NRVJSCheckoutResult::description() const {
    std::string text = std::string(className()) + ": {";
    // dictRepresentation sorts by property name and includes unset properties; describeProperty is
    // virtual, so a subclass can mask a value here.
    for (const auto& [name, value] : dictRepresentation()) {
        text += "\r    " + name + " = " + describeProperty(name, value) + ";";
    }
    return text + "\r}";
}

} // namespace payment
