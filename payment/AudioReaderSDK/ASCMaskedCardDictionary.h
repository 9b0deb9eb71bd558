#pragma once

#include "payment/AudioReaderSDK/ASCFinancialCardInfo.h"

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace payment {

inline constexpr const char* ASCCardComponentKeyCardHolder = "cardHolder";
inline constexpr const char* ASCCardComponentKeyAccountNumber = "accountNumber";
inline constexpr const char* ASCCardComponentKeyCardExpMonth = "expirationMonth";
inline constexpr const char* ASCCardComponentKeyCardExpYear = "expirationYear";

// The masked card by component key: the holder and the masked number as texts, the expiry
// month and year as numbers. A component the reader did not give is left out.
using ASCMaskedCardDictionary = std::map<std::string, std::variant<std::string, int>>;

// The dictionary of a masked card; an expiry of -1 (none given) is left out.
ASCMaskedCardDictionary maskedCardDictionary(const ASCFinancialCardInfo& card);
// The text under `key`, or nullptr when it is absent or a number.
const std::string* maskedCardText(const ASCMaskedCardDictionary& dictionary, const char* key);
// The number under `key`, or none when it is absent or a text.
std::optional<int> maskedCardNumber(const ASCMaskedCardDictionary& dictionary, const char* key);
// Wipes the texts (holder and masked number) and empties the dictionary.
void secureZero(ASCMaskedCardDictionary& dictionary);

} // namespace payment
