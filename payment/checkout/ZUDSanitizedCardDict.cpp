/*
 * Copies the masked number, holder and expiry out of a reader's card data into plain text fields
 * and passes the data on beside them.
 */
#include "payment/checkout/ZUDSanitizedCardDict.h"

#include <cstdio>

namespace payment {

namespace {

// The width is a minimum: 5 gives "05", but 2025 would stay "2025".
std::string twoDigits(std::optional<int> value) {
    char text[24];
    std::snprintf(text, sizeof text, "%02li", static_cast<long>(value.value_or(0)));
    return text;
}

} // namespace

std::optional<ZUDReaderManagerCardDict>
sanitizedCardDictionary(const ZUDReaderManagerCardData& card) {
    // Stands in for a missing dictionary, so the account number is not found and the card is
    // refused below. It must outlive info, which may refer to it.
    const ASCMaskedCardDictionary none;
    const ASCMaskedCardDictionary& info = card.infoDict ? *card.infoDict : none;
    const std::string* const accountNumber = maskedCardText(info, ASCCardComponentKeyAccountNumber);
    if (!accountNumber || !card.data) {
        return std::nullopt;
    }
    const std::string* const holder = maskedCardText(info, ASCCardComponentKeyCardHolder);
    ZUDReaderManagerCardDict::InfoDict sanitized;
    sanitized.accountNumber = *accountNumber;
    sanitized.accountHolder = holder ? *holder : std::string();
    sanitized.expYear = twoDigits(maskedCardNumber(info, ASCCardComponentKeyCardExpYear));
    sanitized.expMonth = twoDigits(maskedCardNumber(info, ASCCardComponentKeyCardExpMonth));
    return ZUDReaderManagerCardDict{card.data, std::move(sanitized)};
}

} // namespace payment
