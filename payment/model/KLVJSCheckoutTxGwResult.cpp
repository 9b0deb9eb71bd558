/*
 * Reads the gateway answer's "checkout" object as a nested record and passes its app, id and
 * public key through, so callers need not handle a missing record themselves.
 */
#include "payment/model/KLVJSCheckoutTxGwResult.h"

namespace payment {

const TablePtr& KLVJSCheckoutTxGwResult::jsonDescriptors() const {
    // Built on the first call and then shared by all instances.
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"checkout",
         JSONObjectDescriptor::descriptorWithJsonKey(
             "checkout", ValueType::record<KLVJSCheckoutTxGwResultInternal>(), Value())},
    });
    return table;
}

std::optional<std::string> KLVJSCheckoutTxGwResult::appString() const {
    // A missing record gives none, just as a record without the value does.
    const auto internal = checkout();
    return internal ? internal->appString() : std::nullopt;
}

std::optional<std::string> KLVJSCheckoutTxGwResult::idString() const {
    const auto internal = checkout();
    return internal ? internal->idString() : std::nullopt;
}

std::optional<std::string> KLVJSCheckoutTxGwResult::publicKey() const {
    const auto internal = checkout();
    return internal ? internal->publicKey() : std::nullopt;
}

} // namespace payment
