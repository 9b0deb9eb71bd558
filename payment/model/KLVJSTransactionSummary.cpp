/*
 * Reads a transaction's status, card digits, time stamp and amount as text, and converts the
 * amount and time only when asked. The match test combines these: it wants a successful status, an
 * equal amount and a masked number ending in the stored digits.
 */
#include "payment/model/KLVJSTransactionSummary.h"

#include "payment/model/NRVCashierDateFormatter.h"
#include "payment/model/NRVJSCheckoutStatus.h"

namespace payment {

const TablePtr& KLVJSTransactionSummary::jsonDescriptors() const {
    using D = JSONObjectDescriptor;
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"statusString", D::descriptorForStringWithDefaultWithJsonKey("status")},
        {"lastDigits", D::descriptorForStringWithDefaultWithJsonKey("last_4_digits")},
        {"timeStampString", D::descriptorForStringWithDefaultWithJsonKey("time_stamp")},
        {"amountString", D::descriptorForStringWithDefaultWithJsonKey("amount")},
    });
    return table;
}

std::optional<Decimal> KLVJSTransactionSummary::decimalAmount() const {
    const std::optional<std::string> text = amountString();
    return text ? Decimal::parse(*text) : std::nullopt;
}

std::optional<Date> KLVJSTransactionSummary::date() const {
    // Only a held date ends the parsing: a missing, empty or unreadable text leaves date_ empty,
    // so the next call tries again. A date given through setDate is returned without reading the
    // text.
    if (!date_) {
        const std::optional<std::string> text = timeStampString();
        if (text && !text->empty()) {
            date_ = NRVCashierDateFormatter().dateForString(text, NRVCashierDateTypeFullyQualified);
        }
    }
    return date_;
}

// Without last digits there is nothing to tell two cards apart by, so nothing matches.
bool KLVJSTransactionSummary::successfulCheckoutMatchesAmount(
    const std::optional<Decimal>& amount, const std::string& maskedCardNumber) const {
    const std::optional<std::string> digits = lastDigits();
    const std::optional<Decimal> paid = decimalAmount();
    // The digits are compared as a suffix, so "1234" matches "************1234". Amounts are
    // compared as decimals and not as text; an amount that does not parse matches nothing.
    return amount && !maskedCardNumber.empty() &&
           NRVJSCheckoutStatusFromString(statusString()) == NRVJSCheckoutStatusSuccess && digits &&
           !digits->empty() && maskedCardNumber.ends_with(*digits) && paid && *amount == *paid;
}

} // namespace payment
