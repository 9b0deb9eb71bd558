#pragma once

#include "payment/NRVUIElements/NumberFormatter.h"
#include "payment/model/Decimal.h"

#include <optional>
#include <string>
#include <string_view>

namespace payment {

// An amount typed on a till keypad: digits shift in from the right through the formatter's
// fraction digits (with two places, 1, 2, 5 give 0.01, 0.12, 1.25). It holds the exact amount
// in major units and its display text; it draws nothing. Main thread only.
class ZUDFinancialNumberString {
public:
    using Key = std::optional<std::string_view>;

    // The backspace key.
    static constexpr std::string_view kBackspace = "";
    // The forward-delete function key of a hardware keyboard (U+F728).
    static constexpr std::string_view kForwardDelete = "\xEF\x9C\xA8";
    // The longest display text that still takes keys other than backspace.
    static constexpr size_t kMaximumTextLength = 20;

    ZUDFinancialNumberString();

    // Applies one key; false when it was refused (nothing changes then) and after the
    // forward-delete key, which clears the amount all the same.
    bool appendString(Key key);
    bool deleteLastDigit() { return appendString(kBackspace); }
    void clearAll();

    const std::optional<Decimal>& decimalNumber() const { return decimalNumber_; }
    void setDecimalNumber(std::optional<Decimal> number) {
        setDecimalNumber(std::move(number), std::nullopt);
    }
    // A given text is shown unchanged until the next change; otherwise the amount is
    // formatted.
    void setDecimalNumber(std::optional<Decimal> number, std::optional<std::string> text);
    void refreshText();
    const std::string& currentString() const { return currentString_; }

    const std::optional<Decimal>& maximumDecimalNumber() const { return maximumDecimalNumber_; }
    void setMaximumDecimalNumber(std::optional<Decimal> maximum) {
        maximumDecimalNumber_ = std::move(maximum);
    }
    // One million, a ready-made limit for amounts.
    static Decimal typicalMaximumDecimalNumberForAmounts();

    // In currency style; the owner sets locale, currency and fraction digits before the first
    // key. Its maximum fraction digits are the places keys shift through, and its decimal
    // separator counts as "00".
    NumberFormatter& numberFormatter() { return numberFormatter_; }
    const NumberFormatter& numberFormatter() const { return numberFormatter_; }

    // The formatter's text for `number`, without white space at either end; "" for none.
    static std::string trimmedText(const NumberFormatter& formatter,
                                   const std::optional<Decimal>& number);

private:
    std::optional<Decimal> amountAfter(std::string_view key, const Decimal& current) const;

    NumberFormatter numberFormatter_{NumberFormatterStyle::Currency};
    std::optional<Decimal> decimalNumber_;
    std::string currentString_;
    std::optional<Decimal> maximumDecimalNumber_;
};

} // namespace payment
