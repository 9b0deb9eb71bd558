#pragma once

#include "payment/model/JSONRecord.h"
#include "payment/model/KLVJSCheckoutTxGwResultInternal.h"
#include "payment/model/OptionalValue.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// The answer of the gateway checkout call.
class KLVJSCheckoutTxGwResult : public JSONRecord<KLVJSCheckoutTxGwResult> {
public:
    static constexpr const char* kClassName = "KLVJSCheckoutTxGwResult";

    const TablePtr& jsonDescriptors() const override;

    std::shared_ptr<KLVJSCheckoutTxGwResultInternal> checkout() const {
        return recordValue<KLVJSCheckoutTxGwResultInternal>("checkout");
    }
    void setCheckout(const std::shared_ptr<KLVJSCheckoutTxGwResultInternal>& v) {
        setValue("checkout", optionalRecord(v));
    }

    // Sent back with the first payment-endpoint request.
    std::optional<std::string> appString() const;
    std::optional<std::string> idString() const;
    // The key card details are encrypted with.
    std::optional<std::string> publicKey() const;
};

} // namespace payment
