#pragma once

#include "payment/model/Decimal.h"

#include <mutex>
#include <optional>
#include <string>

namespace payment {

// Who is logged in, as the host sees it. Either field may be read while another thread sets it.
class KLVMerchant {
public:
    KLVMerchant(std::optional<std::string> currencyCode, std::optional<std::string> merchantCode)
        : currencyCode_(std::move(currencyCode)), merchantCode_(std::move(merchantCode)) {}

    std::optional<std::string> currencyCode() const {
        std::lock_guard lock(mutex_);
        return currencyCode_;
    }
    void setCurrencyCode(std::optional<std::string> code) {
        std::lock_guard lock(mutex_);
        currencyCode_ = std::move(code);
    }
    std::optional<std::string> merchantCode() const {
        std::lock_guard lock(mutex_);
        return merchantCode_;
    }
    void setMerchantCode(std::optional<std::string> code) {
        std::lock_guard lock(mutex_);
        merchantCode_ = std::move(code);
    }

    // The largest checkout the merchant's settings allow; none when they set no limit.
    std::optional<Decimal> maximumCheckoutAmount() const {
        std::lock_guard lock(mutex_);
        return maximumCheckoutAmount_;
    }
    void setMaximumCheckoutAmount(std::optional<Decimal> amount) {
        std::lock_guard lock(mutex_);
        maximumCheckoutAmount_ = amount;
    }

private:
    mutable std::mutex mutex_;
    std::optional<std::string> currencyCode_;
    std::optional<std::string> merchantCode_;
    std::optional<Decimal> maximumCheckoutAmount_;
};

} // namespace payment
