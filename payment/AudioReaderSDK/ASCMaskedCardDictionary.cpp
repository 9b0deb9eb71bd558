/*
 * Turns a masked card into a map of keyed texts and numbers, reads single entries back by type,
 * and wipes the map when it is done with. The lookups answer a missing key and a value of the
 * other type alike, with nothing, so callers need no separate type check.
 */
#include "payment/AudioReaderSDK/ASCMaskedCardDictionary.h"

#include "platform/foundation/SecureZero.h"

namespace payment {

namespace {

constexpr int32_t kNoExpiry = -1;

void addExpiry(ASCMaskedCardDictionary& dictionary, const char* key, int32_t value) {
    if (value != kNoExpiry) {
        dictionary.emplace(key, value);
    }
}

} // namespace

ASCMaskedCardDictionary maskedCardDictionary(const ASCFinancialCardInfo& card) {
    ASCMaskedCardDictionary dictionary;
    dictionary.emplace(ASCCardComponentKeyCardHolder, card.name());
    dictionary.emplace(ASCCardComponentKeyAccountNumber, card.number());
    addExpiry(dictionary, ASCCardComponentKeyCardExpMonth, card.expirationMonth());
    addExpiry(dictionary, ASCCardComponentKeyCardExpYear, card.expirationYear());
    return dictionary;
}

// The pointer leads into the dictionary itself, so it is valid only until that entry is erased or
// secureZero() empties the map.
const std::string* maskedCardText(const ASCMaskedCardDictionary& dictionary, const char* key) {
    auto entry = dictionary.find(key);
    return entry == dictionary.end() ? nullptr : std::get_if<std::string>(&entry->second);
}

std::optional<int> maskedCardNumber(const ASCMaskedCardDictionary& dictionary, const char* key) {
    auto entry = dictionary.find(key);
    if (entry == dictionary.end()) {
        return std::nullopt;
    }
    const int* number = std::get_if<int>(&entry->second);
    return number ? std::optional<int>(*number) : std::nullopt;
}

void secureZero(ASCMaskedCardDictionary& dictionary) {
    for (auto& [key, value] : dictionary) {
        if (auto* text = std::get_if<std::string>(&value)) {
            // The wipe has to come before clear(), which frees the strings without overwriting
            // them.
            platform::secureZero(*text);
        }
    }
    dictionary.clear();
}

} // namespace payment
