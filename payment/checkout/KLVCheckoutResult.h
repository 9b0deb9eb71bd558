#pragma once

#include "payment/model/KLVJSCheckoutTransaction.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// What came of a checkout, as the host sees it.
class KLVCheckoutResult {
public:
    // Without a transaction nothing is known: no success, no code, no information.
    explicit KLVCheckoutResult(
        std::shared_ptr<const KLVJSCheckoutTransaction> transaction = nullptr);

    bool success() const { return success_; }
    void setSuccess(bool success) { success_ = success; }
    const std::optional<std::string>& transactionCode() const { return transactionCode_; }
    void setTransactionCode(std::optional<std::string> code) { transactionCode_ = std::move(code); }
    const std::optional<Json>& additionalInfo() const { return additionalInfo_; }
    void setAdditionalInfo(std::optional<Json> info) { additionalInfo_ = std::move(info); }

private:
    bool success_ = false;
    std::optional<std::string> transactionCode_;
    std::optional<Json> additionalInfo_;
};

} // namespace payment
