/*
 * Builds payment cards from swiped tracks, keyed numbers or reader data and answers questions
 * about them. Swiped and keyed cards keep their facts in track 2, from which cardComponents
 * derives number and expiry and caches them; a reader card has no track 2 and gets its components
 * from its factory. The checks for expiry, Luhn and card type build on those components, while the
 * manual-entry and CVV2 checks read track 2 directly. A changed track 2 drops the cache, and
 * descriptions hide the raw card data.
 */
#include "payment/model/NRVJSCard.h"

#include "payment/model/CardText.h"
#include "payment/model/LeadingInteger.h"

#include "platform/foundation/Base64.h"

#include <cstdio>

namespace payment {

namespace {

// Written into track 2 by cardWithCardNumber and searched for by isManualEntry and hasValidCVV2,
// so all three depend on the same text.
constexpr const char* kManualEntryMarker = "MANUAL";

// Whether a two-character expiry field is a plain number, as "%02i" prints it.
bool isPrintedNumber(const std::string& field) {
    // Large enough for any long long: at most 20 characters with the sign, plus the terminator.
    char printed[24];
    std::snprintf(printed, sizeof printed, "%02lli", leadingIntegerValue(field));
    // Printing the value again and comparing rejects trailing junk: "05" read as 5 prints as "05"
    // and matches, while "3a" read as 3 prints as "03" and does not.
    return field == printed;
}

// Expects digits only, since each character is turned into a number without a check;
// passesLuhnCheck tests that first.
bool passesLuhn(std::string_view digits) {
    int sum = 0;
    bool doubled = false;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        const int digit = *it - '0';
        // Starting from the right, every second digit is doubled and the digits of the result are
        // added: 7 becomes 14 and counts as 1 + 4 = 5. For "18" the sum is 8 + 2 = 10, which
        // passes.
        sum += doubled ? (2 * digit) / 10 + (2 * digit) % 10 : digit;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

// Compares property names, not JSON keys: the packet is "base64packet" here but "base_64_packet"
// in the JSON. A new property with card data must be added to this list.
bool isSecretProperty(const std::string& name) {
    return name == "track1" || name == "track2" || name == "track3" || name == "base64packet";
}

// Reads the length off the lead byte: 0xE2 gives 3. A stray continuation byte (0x80 to 0xBF) gives
// 1, so a caller stepping by the result always moves on.
size_t utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    return lead >= 0xC0 ? 2 : 1;
}

} // namespace

const TablePtr& NRVJSCard::jsonDescriptors() const {
    static const TablePtr table = std::make_shared<const DescriptorTable>(DescriptorTable{
        {"track1", JSONObjectDescriptor::descriptorForStringWithDefaultWithJsonKey("track1")},
        {"track2", JSONObjectDescriptor::descriptorForStringWithDefaultWithJsonKey("track2")},
        {"track3", JSONObjectDescriptor::descriptorForStringWithDefaultWithJsonKey("track3")},
        {"descriptor",
         JSONObjectDescriptor::descriptorForStringWithDefaultWithJsonKey("descriptor")},
        {"schema", JSONObjectDescriptor::descriptorForStringWithDefaultWithJsonKey("schema")},
        {"base64packet",
         JSONObjectDescriptor::descriptorForStringWithDefaultWithJsonKey("base_64_packet")},
    });
    return table;
}

std::shared_ptr<NRVJSCard> NRVJSCard::cardWithTrack1(std::string_view track1,
                                                     std::string_view track2,
                                                     const std::string& track3,
                                                     const std::string& descriptor) {
    auto card = std::make_shared<NRVJSCard>();
    // Blanks are removed from tracks 1 and 2 only; track 3 and the descriptor are stored as given.
    card->setTrack1(withoutBlanks(track1));
    card->setTrack2(withoutBlanks(track2));
    card->setTrack3(track3);
    card->setDescriptor(descriptor);
    return card;
}

std::shared_ptr<NRVJSCard> NRVJSCard::cardWithCardNumber(std::string_view cardNumber,
                                                         const std::string& expMonth,
                                                         const std::string& expYear,
                                                         const std::optional<std::string>& cvv2) {
    auto card = std::make_shared<NRVJSCard>();
    // Imitates a swiped track 2, year before month, so that the same parsing serves both kinds of
    // card. Number 4111 1111 1111 1111, month "12", year "30" and CVV2 "123" give
    // "4111111111111111=3012MANUAL123". Without a CVV2 the text ends at the marker.
    card->setTrack2(withoutBlanks(cardNumber) + "=" + expYear + expMonth + kManualEntryMarker +
                    cvv2.value_or(""));
    return card;
}

std::shared_ptr<NRVJSCard> NRVJSCard::cardWithMaskedCardNumber(
    const std::string& maskedCardNumber, const std::string& expMonth, const std::string& expYear,
    const std::optional<std::string>& cardHolder, const std::string& schema,
    const std::optional<platform::Bytes>& data) {
    if (expMonth.empty() || expYear.empty() || maskedCardNumber.empty() || !data) {
        return nullptr;
    }
    auto card = std::make_shared<NRVJSCard>();
    card->setBase64packet(platform::base64Encode(*data));
    card->setSchema(schema);
    // The components are set by hand because this card has no track 2 to derive them from. A
    // number too short to yield components still gives a card, but one that hasExpired reports as
    // expired.
    std::optional<NRVJSCardComponents> components =
        cardNumberDictWithCardNumberString(maskedCardNumber);
    if (components) {
        components->expYear = expYear;
        components->expMonth = expMonth;
        // The presence of encrypted data is what marks a reader card for passesLuhnCheck and
        // cardType.
        components->encryptedData = *data;
        components->cardHolder = cardHolder;
        components->isValid = !hasExpiredWithMonth(expMonth, expYear);
    }
    card->setCardComponentDict(std::move(components));
    return card;
}

std::shared_ptr<NRVJSCard> NRVJSCard::cardWithDatecsCardInfo(const ZUDReaderManagerCardDict& dict) {
    if (!dict.infoDict) {
        return nullptr;
    }
    const ZUDReaderManagerCardDict::InfoDict& info = *dict.infoDict;
    // Missing fields become empty strings, which cardWithMaskedCardNumber turns down, so a partly
    // read card gives none. The holder is passed on as an optional because it is not required.
    return cardWithMaskedCardNumber(info.accountNumber.value_or(""), info.expMonth.value_or(""),
                                    info.expYear.value_or(""), info.accountHolder,
                                    NRVJSCardSchemaDatecs, dict.data);
}

void NRVJSCard::setTrack2(const std::optional<std::string>& v) {
    // Setting an equal value does nothing, so components already derived or supplied stay in
    // place.
    if (v != track2()) {
        setValue("track2", optionalValue(v));
    }
}

void NRVJSCard::propertyDidChange(const std::string& name) {
    // Only track 2 feeds the derived components, so changes to other properties leave the cache
    // alone.
    if (name == "track2") {
        cardComponentDict_.reset();
    }
}

std::optional<NRVJSCardComponents> NRVJSCard::cardComponents() const {
    // Components set by the reader factory are also found here, before track 2 is looked at. The
    // cache is filled from a const method, so threads that share a card need a lock even for
    // reading.
    if (cardComponentDict_) {
        return cardComponentDict_;
    }
    const std::vector<std::string> parts = track2Components();
    if (parts.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> year;
    std::optional<std::string> month;
    // The part after "=" starts with year and month, two characters each: "3012MANUAL123" gives
    // year "30" and month "12". The month is looked at only once the year has proved readable.
    if (parts.size() == 2 && parts[1].size() >= 4 && isPrintedNumber(parts[1].substr(0, 2))) {
        year = parts[1].substr(0, 2);
        if (isPrintedNumber(parts[1].substr(2, 2))) {
            month = parts[1].substr(2, 2);
        }
    }
    std::optional<NRVJSCardComponents> components = cardNumberDictWithCardNumberString(parts[0]);
    // Either half is enough: a readable year without a usable number still gives components, with
    // the number fields left unset.
    if (!components && !year) {
        return std::nullopt;
    }
    if (!components) {
        components.emplace();
    }
    components->expYear = year;
    components->expMonth = month;
    // Both parts of the expiry must be known; an unreadable month makes the card not valid.
    components->isValid = year && month && !hasExpiredWithMonth(*month, *year);
    // Only a successful result is cached; a card that yields none is parsed again at each call.
    cardComponentDict_ = components;
    return components;
}

bool NRVJSCard::passesLuhnCheck() const {
    const std::optional<NRVJSCardComponents> components = cardComponents();
    if (!components) {
        return false;
    }
    // A reader card's number is masked; the reader has checked the card.
    if (components->encryptedData) {
        return true;
    }
    const std::string number = components->cardnumber.value_or("");
    // The digit test comes first because passesLuhn does arithmetic on whatever characters it is
    // given.
    return isDecimalDigits(number) && passesLuhn(number);
}

bool NRVJSCard::hasExpired() const {
    const std::optional<NRVJSCardComponents> components = cardComponents();
    // True also when the expiry could not be read or nothing is known of the card, so it means
    // "not known to be valid" rather than "past its date".
    return !components || !components->isValid;
}

bool NRVJSCard::isManualEntry() const {
    const std::optional<std::string> track = track2();
    return track && track->find(kManualEntryMarker) != std::string::npos;
}

bool NRVJSCard::hasValidCVV2() const {
    const std::optional<std::string> track = track2();
    if (!track) {
        return false;
    }
    // For "4111111111111111=3012MANUAL123" the second part is "123", which passes. Only the length
    // and the digits are tested; three and four digits are accepted for any card issuer.
    const std::vector<std::string> parts = splitAt(*track, kManualEntryMarker);
    return parts.size() == 2 && (parts[1].size() == 3 || parts[1].size() == 4) &&
           isDecimalDigits(parts[1]);
}

NRVJSCardType NRVJSCard::cardType() const {
    const std::optional<NRVJSCardComponents> components = cardComponents();
    std::string number;
    // A reader card's number comes from its components. For other cards it is the text before "="
    // in track 2, and without that separator the type is Unknown.
    if (components && components->encryptedData) {
        number = components->cardnumber.value_or("");
    } else if (const std::vector<std::string> parts = track2Components(); parts.size() >= 2) {
        number = parts[0];
    }
    if (number.empty()) {
        return NRVJSCardTypeUnknown;
    }
    // Goes by length alone: up to 16 characters is a credit card and exactly 19 an account card,
    // while 17, 18 or more than 19 are Unknown.
    if (number.size() <= 16) {
        return NRVJSCardTypeCreditCard;
    }
    return number.size() == 19 ? NRVJSCardTypeAccountCard : NRVJSCardTypeUnknown;
}

std::vector<std::string> NRVJSCard::track2Components() const {
    const std::optional<std::string> track = track2();
    // An absent or empty track gives an empty list, which cardComponents takes as nothing to
    // derive.
    if (!track || track->empty()) {
        return {};
    }
    return splitAt(*track, "=");
}

std::optional<std::vector<std::string>> NRVJSCard::charArrayFromString(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::vector<std::string> characters;
    for (size_t i = 0; i < text.size();) {
        // The length is cut to what is left, so a character broken off at the end is returned as
        // the bytes there are. For "a" followed by 0xE2 0x82 0xAC the pieces are 1 and 3 bytes
        // long.
        const size_t length =
            std::min(utf8SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        characters.emplace_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

std::string NRVJSCard::description() const {
    const std::optional<NRVJSCardComponents> components = cardComponents();
    // Takes the masked form, never the plain number; without components the quotes stay empty.
    const std::string masked =
        components ? components->cardnumberFormattedMasked.value_or("") : std::string();
    return NRVJSONObject::description() + "\rcardnumberFormattedMasked : '" + masked +
           "'\rpassesLuhnCheck : " + (passesLuhnCheck() ? "YES" : "NO");
}

// Tracks and the reader's packet hold the card number, the expiry and a keyed card's CVV2.
std::string NRVJSCard::describeProperty(const std::string& name, const Value& value) const {
    // An unset property goes to the base class, so a description still shows which tracks are
    // missing.
    if (isSecretProperty(name) && !value.isUnset()) {
        return "(hidden)";
    }
    return NRVJSONObject::describeProperty(name, value);
}

} // namespace payment
