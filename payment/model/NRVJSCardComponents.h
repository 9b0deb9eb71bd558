#pragma once

#include "platform/foundation/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace payment {

inline constexpr const char* NRVJSCardComponentsKeyCardNumber = "cardnumber";
inline constexpr const char* NRVJSCardComponentsKeyCardNumberFormattedMasked =
    "cardnumberFormattedMasked";
inline constexpr const char* NRVJSCardComponentsKeyCardHolder = "cardHolder";

// What the rest of the package reads of a card: its number in the forms shown and sent, its
// expiry and, for reader cards, the holder and the encrypted data. Members are named after the
// keys the screens ask for.
struct NRVJSCardComponents {
    std::optional<std::string> cardnumber;
    std::optional<std::string> cardnumberFormatted;
    std::optional<std::string> cardnumberFormattedMasked;
    std::optional<std::string> routingNumber;
    std::optional<std::string> accountNumber;
    std::optional<std::string> expYear;
    std::optional<std::string> expMonth;
    bool isValid = false;
    std::optional<platform::Bytes> encryptedData;
    std::optional<std::string> cardHolder;

    // The text component under one of the keys above; none for other keys.
    std::optional<std::string> stringForKey(std::string_view key) const;
};

} // namespace payment
