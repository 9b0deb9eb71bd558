#pragma once

#include "payment/model/Decimal.h"

#include <unicode/uversion.h>

#include <memory>
#include <optional>
#include <string>

U_NAMESPACE_BEGIN
class DecimalFormat;
U_NAMESPACE_END

namespace payment {

enum class NumberFormatterStyle { Decimal, Currency };

// Formats exact decimals in a locale's number or money format. Amounts reach the formatter as
// decimal text, never as binary floating point; what the locale and settings give (fraction
// digits, separators) is read back from the formatter itself.
class NumberFormatter {
public:
    // The process's default locale until setLocale names another.
    explicit NumberFormatter(NumberFormatterStyle style = NumberFormatterStyle::Currency);
    ~NumberFormatter();
    NumberFormatter(const NumberFormatter&) = delete;
    NumberFormatter& operator=(const NumberFormatter&) = delete;

    NumberFormatterStyle numberStyle() const { return style_; }
    // A new style starts from its own fraction digits and grouping.
    void setNumberStyle(NumberFormatterStyle style);
    const std::string& locale() const { return locale_; }
    void setLocale(std::string identifier);
    // The ISO code of the currency shown; the locale's own when empty. A new currency brings
    // its own fraction digits.
    std::string currencyCode() const;
    void setCurrencyCode(std::string code);
    // The text shown for the currency; none means the currency's own sign.
    void setCurrencySymbol(std::optional<std::string> symbol);

    int minimumFractionDigits() const;
    void setMinimumFractionDigits(int digits);
    int maximumFractionDigits() const;
    void setMaximumFractionDigits(int digits);
    bool usesGroupingSeparator() const;
    void setUsesGroupingSeparator(bool uses);
    // The separators of the style and locale ("." and "," in English).
    std::string decimalSeparator() const;
    std::string groupingSeparator() const;
    // A factor applied before formatting; none or 1 means none.
    const std::optional<Decimal>& multiplier() const { return multiplier_; }
    void setMultiplier(std::optional<Decimal> multiplier) { multiplier_ = std::move(multiplier); }

    // None when the amount cannot be formatted.
    std::optional<std::string> stringFromNumber(const Decimal& number) const;

private:
    void rebuild();
    std::string symbol(int currencyStyle, int decimalStyle, const char* fallback) const;

    NumberFormatterStyle style_;
    std::string locale_;
    std::string currencyCode_;
    std::optional<std::string> currencySymbol_;
    std::optional<int> minimumFractionDigits_;
    std::optional<int> maximumFractionDigits_;
    std::optional<bool> usesGrouping_;
    std::optional<Decimal> multiplier_;
    std::unique_ptr<icu::DecimalFormat> format_;
};

} // namespace payment
