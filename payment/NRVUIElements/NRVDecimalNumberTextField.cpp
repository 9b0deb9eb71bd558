/*
 * Turns key presses into a decimal number while keeping the text as typed where formatting would
 * lose something. inputString checks each key and passes it to the backspace, separator or digit
 * handler, which either refuses it through badCharacterWasTyped or updates the number. Text is
 * stripped of grouping separators before decimalNumberFromString parses it.
 */
#include "payment/NRVUIElements/NRVDecimalNumberTextField.h"

#include "platform/ui/Keyboard.h"

namespace payment {

namespace {

// `what` must not be empty: it would match at every position and the loop would not end. The
// search resumes behind the inserted text, so that is not replaced again.
void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

// Bytes of the last character of a non-empty UTF-8 text.
size_t lastCharacterBytes(const std::string& text) {
    size_t start = text.size() - 1;
    // Continuation bytes have the form 10xxxxxx; stepping back over them finds the lead byte, so a
    // three-byte character such as "€" is removed whole.
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
        --start;
    }
    return text.size() - start;
}

size_t length(const std::string& text) {
    return platform::ui::TextField::utf16Length(text);
}

} // namespace

void NRVDecimalNumberTextField::configureNumberFormatter() {
    numberFormatter().setNumberStyle(NumberFormatterStyle::Decimal);
    numberFormatter().setMaximumFractionDigits(5);
}

void NRVDecimalNumberTextField::buildKeypad() {
    NRVFinancialNumberField::buildKeypad();
    if (auto key = button00()) {
        key->setTitle(numberFormatter().decimalSeparator());
    }
}

std::string NRVDecimalNumberTextField::stringByRemovingGroupingSeparatorFromString(
    const std::string& text) const {
    std::string grouping = numberFormatter().groupingSeparator();
    std::string out = text;
    if (!grouping.empty()) {
        replaceAll(out, grouping, "");
    }
    return out;
}

std::optional<Decimal>
NRVDecimalNumberTextField::decimalNumberFromString(const std::string& text) const {
    if (text.empty()) {
        return Decimal();
    }
    std::string plain = text;
    replaceAll(plain, numberFormatter().decimalSeparator(), ".");
    std::optional<Decimal> value = Decimal::parse(plain);
    const auto& multiplier = numberFormatter().multiplier();
    // The text shows the value times the multiplier, so reading divides it out: with multiplier
    // 100, "12.5" becomes 0.125. A zero multiplier is ignored, as it cannot be divided by.
    if (value && multiplier && !multiplier->isZero() && *multiplier != Decimal::fromInteger(1)) {
        value = value->dividedBy(*multiplier, {10, DecimalRounding::HalfEven});
    }
    return value;
}

void NRVDecimalNumberTextField::inputString(const std::optional<std::string>& key) {
    if (!key || (length(*key) > 1 && *key != "00")) {
        return;
    }
    if (*key == platform::ui::forwardDeleteKeyText) {
        clearAll();
        return;
    }
    const std::string separator = numberFormatter().decimalSeparator();
    const std::string k = *key == "00" ? separator : *key;
    if (k != separator && !setOfValidCharacters().count(k)) {
        // The empty key is backspace and is exempt from the limit, so a full field can still be
        // shortened. Grouping separators count towards the length.
        badCharacterWasTyped();
    } else if (!k.empty() && length(text()) >= kMaximumTextLength) {
        badCharacterWasTyped();
    } else if (k.empty()) {
        inputBackspace();
    } else if (k == separator) {
        inputSeparator();
    } else {
        inputDigit(k);
    }
}

void NRVDecimalNumberTextField::inputBackspace() {
    const std::string& current = text();
    const size_t l = length(current);
    if (shouldShowPlaceholder() && l == 1) {
        clearAll();
    } else if (current == "0") {
        badCharacterWasTyped();
    } else if (l < 2) {
        setDecimalNumber(Decimal());
    } else {
        std::string rest = current.substr(0, current.size() - lastCharacterBytes(current));
        std::string plain = stringByRemovingGroupingSeparatorFromString(rest);
        // Deleting the first fraction digit leaves the separator last: show it ungrouped, as
        // it will be once typing goes on.
        const std::string separator = numberFormatter().decimalSeparator();
        bool separatorLast =
            rest.size() >= separator.size() &&
            rest.compare(rest.size() - separator.size(), separator.size(), separator) == 0;
        setDecimalNumber(decimalNumberFromString(plain), separatorLast ? plain : rest);
    }
}

void NRVDecimalNumberTextField::inputSeparator() {
    const std::string separator = numberFormatter().decimalSeparator();
    // At the maximum a separator is refused too, since any further nonzero digit would exceed it.
    if (text().find(separator) != std::string::npos ||
        (maximumDecimalNumber_ && decimalNumber() && *decimalNumber() == *maximumDecimalNumber_)) {
        badCharacterWasTyped();
        return;
    }
    // The value is unchanged; the text is passed along because formatting the number would drop a
    // trailing separator.
    setDecimalNumber(decimalNumber(), text() + separator);
}

void NRVDecimalNumberTextField::inputDigit(const std::string& digit) {
    const std::string& current = text();
    const std::string separator = numberFormatter().decimalSeparator();
    size_t at = current.find(separator);
    if (at != std::string::npos) {
        size_t position = length(current.substr(0, at));
        // The difference counts the separator as well as the fraction digits. With a limit of 5,
        // "1.2345" gives 5 and takes one more digit, while "1.23456" gives 6 and is refused.
        if (length(current) - position >
            static_cast<size_t>(numberFormatter().maximumFractionDigits())) {
            badCharacterWasTyped();
            return;
        }
        // A fraction zero leaves the value as it is, so "1.0" has to be kept as text or the zero
        // would vanish.
        if (digit == "0") {
            setDecimalNumber(decimalNumber(), current + "0");
            return;
        }
    }
    std::optional<Decimal> next =
        decimalNumberFromString(stringByRemovingGroupingSeparatorFromString(current + digit));
    if (!next || (maximumDecimalNumber_ && *next > *maximumDecimalNumber_)) {
        badCharacterWasTyped();
        return;
    }
    setDecimalNumber(next);
}

} // namespace payment
