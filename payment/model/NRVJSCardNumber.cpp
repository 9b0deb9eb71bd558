/*
 * Splits, groups and masks a card number given as text, and looks up the resulting components by
 * name. cardNumberDictWithCardNumberString strips blanks, then cuts routing and account numbers
 * out of a 19-character text and groups a text of another length. formattedStringForTrack1 stands
 * apart: it groups whatever it is given, even a few digits, with the blank positions chosen by
 * issuer.
 */
#include "payment/model/CardText.h"
#include "payment/model/NRVJSCard.h"

namespace payment {

namespace {

constexpr size_t kMinimumNumberLength = 8;
constexpr size_t kVisibleTailLength = 4;
constexpr size_t kAccountCardNumberLength = 19;
constexpr const char* kMaskCharacter = "\xE2\x97\x8F"; // U+25CF BLACK CIRCLE

std::string groupedNumber(const std::string& number) {
    // 15 characters split 4-6-5 and 16 split 4-4-4-4; testing the exact size keeps each substr in
    // range.
    switch (number.size()) {
    case 15:
        return number.substr(0, 4) + " " + number.substr(4, 6) + " " + number.substr(10, 5);
    case 16:
        return number.substr(0, 4) + " " + number.substr(4, 4) + " " + number.substr(8, 4) + " " +
               number.substr(12, 4);
    default:
        return number;
    }
}

// Digits and the reader's "*" become dots; blanks keep the groups readable.
std::string maskedNumber(const std::string& text) {
    // Counted on the input, since each dot takes three bytes in the output. "1234 5678 9012 3456"
    // has 19 characters, so the first 15 are handled and "3456" stays.
    const size_t maskedLength =
        text.size() > kVisibleTailLength ? text.size() - kVisibleTailLength : 0;
    std::string out;
    for (size_t i = 0; i < maskedLength; ++i) {
        const char c = text[i];
        if ((c >= '0' && c <= '9') || c == '*') {
            out += kMaskCharacter;
        } else {
            out += c;
        }
    }
    return out + text.substr(maskedLength);
}

void insertBlankWhenLongEnough(std::string& text, size_t index) {
    // Without the check, insert would throw on short text. A group that is just full gets its
    // blank at once: "1234" becomes "1234 ".
    if (text.size() >= index) {
        text.insert(index, " ");
    }
}

} // namespace

std::optional<NRVJSCardComponents>
NRVJSCard::cardNumberDictWithCardNumberString(std::string_view cardNumber) {
    const std::string number = withoutBlanks(cardNumber);
    if (number.size() < kMinimumNumberLength) {
        return std::nullopt;
    }
    NRVJSCardComponents components;
    components.cardnumber = number;
    if (number.size() == kAccountCardNumberLength) {
        // Counted from 0, characters 3 to 7 are the routing number and 8 to 17 the account number.
        // cardnumberFormatted stays unset on this path.
        components.routingNumber = number.substr(3, 5);
        components.accountNumber = number.substr(8, 10);
        components.cardnumberFormattedMasked = maskedNumber(number);
        return components;
    }
    components.cardnumberFormatted = groupedNumber(number);
    components.cardnumberFormattedMasked = maskedNumber(*components.cardnumberFormatted);
    return components;
}

NRVJSCardIssuer NRVJSCard::cardIssuerForTrack1(std::string_view cardNumber) {
    return cardNumber.starts_with("34") || cardNumber.starts_with("37") ? NRVJSCardIssuerAmex
                                                                        : NRVJSCardIssuerDefault;
}

std::string NRVJSCard::formattedStringForTrack1(std::string_view cardNumber) {
    const NRVJSCardIssuer issuer = cardIssuerForTrack1(cardNumber);
    std::string text = withoutBlanks(cardNumber);
    if (issuer == NRVJSCardIssuerAmex) {
        insertBlankWhenLongEnough(text, 4);
        // The index counts the blank already inserted: ten digits plus one. The insertions must
        // therefore run from left to right.
        insertBlankWhenLongEnough(text, 11);
    } else {
        insertBlankWhenLongEnough(text, 4);
        insertBlankWhenLongEnough(text, 9);
        insertBlankWhenLongEnough(text, 14);
    }
    return text;
}

std::optional<std::string> NRVJSCardComponents::stringForKey(std::string_view key) const {
    const std::pair<const char*, const std::optional<std::string>*> texts[] = {
        {"cardnumber", &cardnumber},
        {"cardnumberFormatted", &cardnumberFormatted},
        {"cardnumberFormattedMasked", &cardnumberFormattedMasked},
        {"routingNumber", &routingNumber},
        {"accountNumber", &accountNumber},
        {"expYear", &expYear},
        {"expMonth", &expMonth},
        {"cardHolder", &cardHolder},
    };
    for (const auto& [name, text] : texts) {
        if (key == name) {
            return *text;
        }
    }
    // An unknown key and a known but unset field give the same result.
    return std::nullopt;
}

} // namespace payment
