/*
 * Formats exact decimals through an ICU format that is rebuilt from stored settings. The setters
 * for style, locale, currency, digits and grouping record their value and call rebuild, which
 * makes a fresh format for the locale and lays the explicit settings over it. Settings left unset
 * therefore follow the locale, and the getters read the result back from the format. When ICU
 * gives no format, the getters return fallbacks and formatting returns none.
 */
#include "payment/NRVUIElements/NumberFormatter.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/OutsideText.h"

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace payment {

namespace {

icu::UnicodeString utf16(const std::string& text) {
    return icu::UnicodeString::fromUTF8(text);
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::unique_ptr<icu::DecimalFormat> makeFormat(const std::string& locale,
                                               NumberFormatterStyle style) {
    UErrorCode status = U_ZERO_ERROR;
    // An empty name means the process's default locale, looked up again at each rebuild.
    icu::Locale where = locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(
        where, style == NumberFormatterStyle::Currency ? UNUM_CURRENCY : UNUM_DECIMAL, status));
    // The factory returns the general type, while the currency symbol and separators need
    // DecimalFormat; any other kind is treated as a failure.
    auto* decimal = dynamic_cast<icu::DecimalFormat*>(format.get());
    if (U_FAILURE(status) || !decimal) {
        // ICU always has its root locale; this only guards against a broken installation.
        platform::log("number formatter: no number format for locale " + locale);
        return nullptr;
    }
    // Both pointers name the same object, so the first owner must let go before the second takes
    // over, or it would be deleted twice.
    format.release();
    return std::unique_ptr<icu::DecimalFormat>(decimal);
}

} // namespace

NumberFormatter::NumberFormatter(NumberFormatterStyle style) : style_(style) {
    rebuild();
}

NumberFormatter::~NumberFormatter() = default;

// Dropping the explicit digits and grouping lets the new style's own values show through. Locale,
// currency and symbol are kept.
void NumberFormatter::setNumberStyle(NumberFormatterStyle style) {
    style_ = style;
    minimumFractionDigits_.reset();
    maximumFractionDigits_.reset();
    usesGrouping_.reset();
    rebuild();
}

void NumberFormatter::setLocale(std::string identifier) {
    locale_ = std::move(identifier);
    rebuild();
}

std::string NumberFormatter::currencyCode() const {
    // With a format this is the code in effect, including the locale's own when none was set;
    // without one it is the code last given.
    return format_ ? utf8(icu::UnicodeString(format_->getCurrency())) : currencyCode_;
}

void NumberFormatter::setCurrencyCode(std::string code) {
    currencyCode_ = std::move(code);
    // Digits fixed for the old currency must not carry over: 2 places set for dollars would
    // otherwise also appear on yen, which has none.
    minimumFractionDigits_.reset();
    maximumFractionDigits_.reset();
    rebuild();
}

void NumberFormatter::setCurrencySymbol(std::optional<std::string> symbol) {
    // Clearing the symbol works because rebuild starts from a fresh format, which brings back the
    // currency's own sign.
    currencySymbol_ = std::move(symbol);
    rebuild();
}

int NumberFormatter::minimumFractionDigits() const {
    return format_ ? format_->getMinimumFractionDigits() : 0;
}

void NumberFormatter::setMinimumFractionDigits(int digits) {
    minimumFractionDigits_ = digits;
    // The latest call wins, which keeps the minimum from exceeding the maximum: with a maximum of
    // 2, a minimum of 3 raises the maximum to 3.
    if (maximumFractionDigits_ && *maximumFractionDigits_ < digits) {
        maximumFractionDigits_ = digits;
    }
    rebuild();
}

int NumberFormatter::maximumFractionDigits() const {
    return format_ ? format_->getMaximumFractionDigits() : 0;
}

void NumberFormatter::setMaximumFractionDigits(int digits) {
    maximumFractionDigits_ = digits;
    // The mirror case: with a minimum of 2, a maximum of 0 lowers the minimum to 0.
    if (minimumFractionDigits_ && *minimumFractionDigits_ > digits) {
        minimumFractionDigits_ = digits;
    }
    rebuild();
}

bool NumberFormatter::usesGroupingSeparator() const {
    return format_ && format_->isGroupingUsed();
}

void NumberFormatter::setUsesGroupingSeparator(bool uses) {
    usesGrouping_ = uses;
    rebuild();
}

std::string NumberFormatter::decimalSeparator() const {
    return symbol(icu::DecimalFormatSymbols::kMonetarySeparatorSymbol,
                  icu::DecimalFormatSymbols::kDecimalSeparatorSymbol, ".");
}

std::string NumberFormatter::groupingSeparator() const {
    return symbol(icu::DecimalFormatSymbols::kMonetaryGroupingSeparatorSymbol,
                  icu::DecimalFormatSymbols::kGroupingSeparatorSymbol, "");
}

// Money has its own separators in some locales; the style picks which.
std::string NumberFormatter::symbol(int currencyStyle, int decimalStyle,
                                    const char* fallback) const {
    if (!format_) {
        return fallback;
    }
    int which = style_ == NumberFormatterStyle::Currency ? currencyStyle : decimalStyle;
    return utf8(format_->getDecimalFormatSymbols()->getSymbol(
        static_cast<icu::DecimalFormatSymbols::ENumberFormatSymbol>(which)));
}

std::optional<std::string> NumberFormatter::stringFromNumber(const Decimal& number) const {
    if (!format_) {
        return std::nullopt;
    }
    std::optional<Decimal> value = number;
    // A zero multiplier is ignored like 1, so the number is formatted unchanged. With 100, an
    // amount of 12.5 is formatted as 1250.
    if (multiplier_ && !multiplier_->isZero() && *multiplier_ != Decimal::fromInteger(1)) {
        value = number.multipliedBy(*multiplier_);
    }
    if (!value) {
        return std::nullopt;
    }
    std::string text = value->toString();
    icu::UnicodeString out;
    UErrorCode status = U_ZERO_ERROR;
    // Handing ICU the digits as text avoids a conversion to double, which could alter an exact
    // amount.
    format_->format(icu::StringPiece(text), out, nullptr, status);
    return U_SUCCESS(status) ? std::optional<std::string>(utf8(out)) : std::nullopt;
}

// The order matters: the currency brings its own sign and fraction digits, so the explicit symbol
// and digits are applied after it to override them.
void NumberFormatter::rebuild() {
    format_ = makeFormat(locale_, style_);
    if (!format_) {
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    if (!currencyCode_.empty()) {
        icu::UnicodeString code = utf16(currencyCode_);
        // ICU reads the code up to a terminating null, hence the terminated buffer; the string
        // that owns it must outlive the call.
        format_->setCurrency(code.getTerminatedBuffer(), status);
        // A refused code is only logged; the format stays in use and still gets the remaining
        // settings.
        if (U_FAILURE(status)) {
            platform::log("number formatter: unknown currency " +
                          platform::quotedForConsole(currencyCode_));
        }
    }
    if (currencySymbol_) {
        // The format hands out its symbols read-only, so a copy is changed and set back.
        icu::DecimalFormatSymbols symbols(*format_->getDecimalFormatSymbols());
        symbols.setSymbol(icu::DecimalFormatSymbols::kCurrencySymbol, utf16(*currencySymbol_));
        format_->setDecimalFormatSymbols(symbols);
    }
    if (minimumFractionDigits_) {
        format_->setMinimumFractionDigits(*minimumFractionDigits_);
    }
    if (maximumFractionDigits_) {
        format_->setMaximumFractionDigits(*maximumFractionDigits_);
    }
    if (usesGrouping_) {
        format_->setGroupingUsed(*usesGrouping_);
    }
}

} // namespace payment
