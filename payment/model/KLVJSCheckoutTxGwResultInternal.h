#pragma once

#include "payment/model/JSONRecord.h"

#include <optional>
#include <string>

namespace payment {

// The gateway checkout's app, id and public key; set by the reader only.
class KLVJSCheckoutTxGwResultInternal : public JSONRecord<KLVJSCheckoutTxGwResultInternal> {
public:
    static constexpr const char* kClassName = "KLVJSCheckoutTxGwResultInternal";

    const TablePtr& jsonDescriptors() const override;

    std::optional<std::string> appString() const { return stringValue("appString"); }
    std::optional<std::string> idString() const { return stringValue("idString"); }
    std::optional<std::string> publicKey() const { return stringValue("publicKey"); }
};

} // namespace payment
