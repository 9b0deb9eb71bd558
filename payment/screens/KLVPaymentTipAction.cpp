/*
 * Builds the tip options and does their arithmetic. No tip is stored as a rate action with zero in
 * both fields, while the custom option leaves both empty, which is how isCustomAmount() tells them
 * apart. Amounts stay in Decimal throughout, and labels are formatted by ICU for a given locale.
 */
#include "payment/screens/KLVPaymentTipAction.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace payment {

KLVPaymentTipAction::Ptr KLVPaymentTipAction::newNoTipAction() {
    return newActionWithTipPercentage(Decimal(), Decimal());
}

KLVPaymentTipAction::Ptr KLVPaymentTipAction::newCustomTipAction() {
    return std::make_shared<KLVPaymentTipAction>();
}

KLVPaymentTipAction::Ptr
KLVPaymentTipAction::newActionWithTipPercentage(const std::optional<Decimal>& percentage,
                                                const std::optional<Decimal>& amount) {
    if (!percentage || !amount) {
        return nullptr;
    }
    auto action = std::make_shared<KLVPaymentTipAction>();
    action->tipPercentage_ = percentage;
    action->tipAmount_ = amount;
    return action;
}

std::optional<Decimal> KLVPaymentTipAction::tipAmountFor(const Decimal& total, const Decimal& rate,
                                                         int places) {
    auto product = total.multipliedBy(rate);
    if (!product) {
        return std::nullopt;
    }
    // Ties go to the even digit: with two places, 2.50 at 0.05 is 0.125 and gives 0.12, while 2.50
    // at 0.15 is 0.375 and gives 0.38.
    return product->rounded({places, DecimalRounding::HalfEven});
}

std::string KLVPaymentTipAction::percentLabel(const Decimal& rate, const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createPercentInstance(icu::Locale(locale.c_str()), status));
    if (U_FAILURE(status) || !format) {
        return "";
    }
    format->setMaximumFractionDigits(0);
    const std::string digits = rate.toString();
    // The rate is passed as decimal text, not as a double, so it stays exact. A failure here stays
    // in status and is caught by the check after formatting.
    icu::Formattable number(icu::StringPiece(digits.data(), static_cast<int32_t>(digits.size())),
                            status);
    icu::UnicodeString text;
    format->format(number, text, status);
    std::string out;
    return U_FAILURE(status) ? "" : text.toUTF8String(out);
}

} // namespace payment
