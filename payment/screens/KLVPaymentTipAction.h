#pragma once

#include "payment/model/Decimal.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// One tip option of the tip screen: no tip (rate and amount zero), a rate of the total, or the
// custom amount (no rate; an amount once one was typed).
class KLVPaymentTipAction {
public:
    using Ptr = std::shared_ptr<KLVPaymentTipAction>;

    static Ptr newNoTipAction();
    static Ptr newCustomTipAction();
    // None when either is missing.
    static Ptr newActionWithTipPercentage(const std::optional<Decimal>& percentage,
                                          const std::optional<Decimal>& amount);

    const std::optional<Decimal>& tipPercentage() const { return tipPercentage_; }
    const std::optional<Decimal>& tipAmount() const { return tipAmount_; }
    void setTipAmount(std::optional<Decimal> amount) { tipAmount_ = std::move(amount); }
    bool isCustomAmount() const { return !tipPercentage_; }

    // The total times the rate, halves to even, at `places` decimals; none when the product
    // does not fit.
    static std::optional<Decimal> tipAmountFor(const Decimal& total, const Decimal& rate,
                                               int places);
    // The rate as a whole percentage in the locale's way ("15%"); "" when ICU cannot format it.
    static std::string percentLabel(const Decimal& rate, const std::string& locale);

private:
    std::optional<Decimal> tipPercentage_;
    std::optional<Decimal> tipAmount_;
};

} // namespace payment
