/*
 * Turns the request's total and tip into display texts, using the price formatter and package
 * strings of the KLVCheckoutTexts passed in. When the formatter gives no price, the result is none
 * rather than a sentence with a gap.
 */
#include "payment/webservice/KLVCheckoutRequest.h"

namespace payment {

bool KLVCheckoutRequest::hasTip() const {
    return tipAmount_ && !tipAmount_->isZero();
}

std::optional<std::string>
KLVCheckoutRequest::formattedTotalAmountIncludingTip(const KLVCheckoutTexts& texts) const {
    return texts.priceString(totalAmountIncludingTipSafe());
}

std::optional<std::string>
KLVCheckoutRequest::formattedAmountTip(const KLVCheckoutTexts& texts) const {
    return texts.priceString(tipAmountSafe());
}

std::optional<std::string>
KLVCheckoutRequest::tippingFlapHint(const KLVCheckoutTexts& texts) const {
    auto tip = hasTip() ? formattedAmountTip(texts) : std::nullopt;
    if (!tip) {
        return std::nullopt;
    }
    return formatWithArgument(texts.packageString("kelvo_tipping_tip_added"), *tip);
}

std::optional<std::string>
KLVCheckoutRequest::formattedTotalAmountIncludingTipVerbose(const KLVCheckoutTexts& texts) const {
    // The total already contains the tip: for 10 plus a tip of 2 the text is the price of 12, a
    // space, and the hint naming the price of 2.
    auto total = formattedTotalAmountIncludingTip(texts);
    if (!hasTip() || !total) {
        return total;
    }
    auto tip = formattedAmountTip(texts);
    if (!tip) {
        return std::nullopt;
    }
    return *total + " " +
           formatWithArgument(texts.packageString("kelvo_tipping_signature_including_tip_hint"),
                              *tip);
}

} // namespace payment
