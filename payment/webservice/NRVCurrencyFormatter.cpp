/*
 * Turns an exact decimal amount into money text with ICU's number formatter. The amount travels as
 * text from Decimal to ICU, and the result degrades in steps: currency format, then the locale's
 * plain number, then the bare decimal text.
 */
#include "payment/webservice/NRVCurrencyFormatter.h"

#include "payment/webservice/MerchantLocale.h"

#include <unicode/currunit.h>
#include <unicode/numberformatter.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

namespace payment {
namespace {

using icu::number::LocalizedNumberFormatter;

// ICU calls do nothing once status holds a failure, so one check at the end covers both steps. On
// failure the result is "", and callers must look at status rather than at the text.
std::string formatted(const LocalizedNumberFormatter& formatter, const std::string& decimalText,
                      UErrorCode& status) {
    const icu::UnicodeString text = formatter.formatDecimal(decimalText, status).toString(status);
    std::string out;
    if (U_SUCCESS(status)) {
        text.toUTF8String(out);
    }
    return out;
}

} // namespace

// Reads the member, not the parameter, which has been moved from by then; this relies on
// localeIdentifier_ being declared before currencyCode_.
NRVCurrencyFormatter::NRVCurrencyFormatter(std::string localeIdentifier)
    : localeIdentifier_(std::move(localeIdentifier)),
      currencyCode_(currencyCodeOfLocale(localeIdentifier_)) {}

std::string NRVCurrencyFormatter::stringFromNumber(const Decimal& amount) const {
    const std::string decimalText = amount.toString();
    const LocalizedNumberFormatter plain =
        icu::number::NumberFormatter::withLocale(icu::Locale(localeIdentifier_.c_str()));
    UErrorCode status = U_ZERO_ERROR;
    const icu::CurrencyUnit unit(currencyCode_, status);
    if (!currencyCode_.empty() && U_SUCCESS(status)) {
        // unit() on this const formatter returns a changed copy, so plain stays without a currency
        // for the fallback below.
        std::string text = formatted(plain.unit(unit), decimalText, status);
        if (U_SUCCESS(status)) {
            return text;
        }
    }
    // Without this reset, a failure from the currency attempt would make the plain attempt fail
    // too.
    status = U_ZERO_ERROR;
    std::string text = formatted(plain, decimalText, status);
    return U_SUCCESS(status) ? text : decimalText;
}

} // namespace payment
