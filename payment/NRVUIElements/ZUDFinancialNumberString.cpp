/*
 * Turns key presses into an amount the way a cash register does, with digits entering at the last
 * decimal place. appendString filters the key, amountAfter computes the new amount, and
 * setDecimalNumber stores it and renews the shown text. A refused key leaves amount and text as
 * they were. The number formatter supplies both the text and the number of decimal places.
 */
#include "payment/NRVUIElements/ZUDFinancialNumberString.h"

#include "platform/ui/TextField.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>

namespace payment {

namespace {

constexpr std::array<std::string_view, 12> kAcceptedKeys = {
    "0", "00", "1", "2", "3", "4", "5", "6", "7", "8", "9", ZUDFinancialNumberString::kBackspace};

// Covers no-break spaces too, which some locales put between the amount and the currency sign.
bool isBlank(UChar32 c) {
    return u_isUWhiteSpace(c) || u_charType(c) == U_SPACE_SEPARATOR;
}

std::string trimmed(const std::string& text) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    int32_t start = 0;
    int32_t end = u.length();
    // Moves by whole code points, so a surrogate pair is never split. Text made only of blanks
    // ends as an empty string.
    while (start < end && isBlank(u.char32At(start))) {
        start = u.moveIndex32(start, 1);
    }
    while (end > start && isBlank(u.char32At(u.moveIndex32(end, -1)))) {
        end = u.moveIndex32(end, -1);
    }
    std::string out;
    u.tempSubStringBetween(start, end).toUTF8String(out);
    return out;
}

} // namespace

ZUDFinancialNumberString::ZUDFinancialNumberString() = default;

Decimal ZUDFinancialNumberString::typicalMaximumDecimalNumberForAmounts() {
    return Decimal::fromInteger(1000000);
}

std::string ZUDFinancialNumberString::trimmedText(const NumberFormatter& formatter,
                                                  const std::optional<Decimal>& number) {
    std::optional<std::string> text = number ? formatter.stringFromNumber(*number) : std::nullopt;
    return text ? trimmed(*text) : std::string();
}

void ZUDFinancialNumberString::clearAll() {
    // Sets zero rather than no number, so the text becomes a formatted zero, not an empty string.
    setDecimalNumber(Decimal());
}

void ZUDFinancialNumberString::setDecimalNumber(std::optional<Decimal> number,
                                                std::optional<std::string> text) {
    decimalNumber_ = std::move(number);
    // A given text is shown as it stands; otherwise the text is formatted from the number.
    if (text) {
        currentString_ = std::move(*text);
    } else {
        refreshText();
    }
}

void ZUDFinancialNumberString::refreshText() {
    currentString_ = trimmedText(numberFormatter_, decimalNumber_);
}

bool ZUDFinancialNumberString::appendString(Key key) {
    if (!key) {
        return false;
    }
    std::string_view k = *key;
    if (platform::ui::TextField::utf16Length(std::string(k)) > 1 && k != "00") {
        return false;
    }
    if (k == kForwardDelete) {
        // The amount becomes zero here, yet the result is false as for a refused key.
        clearAll();
        return false;
    }
    if (!k.empty() && k == numberFormatter_.decimalSeparator()) {
        // The separator key shifts by two places: after 1 and 2 have given 0.12, it makes 12.00.
        k = "00";
    }
    if (std::find(kAcceptedKeys.begin(), kAcceptedKeys.end(), k) == kAcceptedKeys.end()) {
        return false;
    }
    // The limit applies to the formatted text, signs and separators included. Backspace is exempt
    // so that a full text can still be shortened.
    if (k != kBackspace &&
        platform::ui::TextField::utf16Length(currentString_) >= kMaximumTextLength) {
        return false;
    }
    std::optional<Decimal> next = amountAfter(k, decimalNumber_.value_or(Decimal()));
    // An amount equal to the maximum is accepted; only a larger one is refused.
    if (!next || (maximumDecimalNumber_ && *next > *maximumDecimalNumber_)) {
        return false;
    }
    setDecimalNumber(next);
    return true;
}

// None when the key is refused, or when the amount would grow past what a decimal holds.
std::optional<Decimal> ZUDFinancialNumberString::amountAfter(std::string_view key,
                                                             const Decimal& current) const {
    const int places = numberFormatter_.maximumFractionDigits();
    if (key == kBackspace) {
        if (current.isZero()) {
            return std::nullopt;
        }
        // Rounding down drops the last digit: with two places, 12.34 becomes 1.234 and then 1.23.
        return current.dividedBy(Decimal::fromInteger(10), {places, DecimalRounding::Down});
    }
    if (key == "0" || key == "00") {
        // The key's length is the number of places to shift, one for "0" and two for "00".
        return current.multipliedByPowerOf10(static_cast<int>(key.size()));
    }
    // Shifts the amount and adds the digit at the last place: with two places, 1.23 and key 4 give
    // 12.30 + 0.04 = 12.34. The key must be a digit from 1 to 9 here, which appendString's filter
    // and the branches above ensure.
    std::optional<Decimal> shifted = current.multipliedByPowerOf10(1);
    std::optional<Decimal> digit =
        Decimal::fromInteger(key[0] - '0').multipliedByPowerOf10(-places);
    if (!shifted || !digit) {
        return std::nullopt;
    }
    return *shifted + *digit;
}

} // namespace payment
