/*
 * Reads the keyed-in card's members through one tolerant helper, then judges them or turns them
 * into the gateway's record. check and recordText do not depend on each other: recordText formats
 * whatever it is given, so a caller that wants bad cards refused has to call check first. The text
 * recordText returns belongs to the caller, who has to wipe it after use.
 */
#include "payment/dialogs/KLVManualEntryCardDetails.h"

#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/forms/KLVEntryElementValidation.h"
#include "payment/model/NRVJSCard.h"
#include "payment/webservice/WebServiceErrors.h"
#include "platform/foundation/SecureZero.h"

#include <cstdio>

namespace payment {

namespace {

// Anything but a string reads as "": a card that is not an object, a missing member, or a year
// sent as the number 2025 instead of "2025".
std::string entry(const Json& card, const char* key) {
    auto it = card.is_object() ? card.find(key) : card.end();
    return it != card.end() && it->is_string() ? it->get_ref<const std::string&>() : "";
}

// The leading digits' value, 0 without any; the last two digits of a longer year.
int twoDigitValue(const std::string& text) {
    long long value = 0;
    // Stops at the first character that is no digit, or after nine digits, which keeps the value
    // within int. "2025" gives 2025 and then 25; "7/26" gives 7.
    for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && i < 9; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    return static_cast<int>(value % 100);
}

} // namespace

std::string KLVManualEntryCardDetails::expiryText(const Json& card) {
    // Both values lie between 0 and 99, so the text has four characters and fits with its
    // terminator.
    char text[8];
    std::snprintf(text, sizeof text, "%02i%02i", twoDigitValue(entry(card, "expiration_year")),
                  twoDigitValue(entry(card, "expiration_month")));
    return text;
}

std::string KLVManualEntryCardDetails::recordText(const Json& card) {
    Json record = {{"pan", entry(card, "number")},
                   {"expiry_date", expiryText(card)},
                   {"csc", entry(card, "cvv")}};
    std::string text = record.dump();
    wipe(record);
    return text;
}

platform::Result<void> KLVManualEntryCardDetails::check(const Json& card) {
    std::string number = entry(card, "number");
    bool luhn = !number.empty() && KLVEntryElementValidation::stringPassesLuhnCheck(number);
    // Wiped before the early return, so the copy is zeroed whether or not the number passes.
    wipe(number);
    if (!luhn) {
        return platform::Error(ZUDPaymentManagerErrorDomain,
                               ZUDPaymentManagerErrorLuhnCheckFailedManualEntry);
    }
    std::string year = std::to_string(twoDigitValue(entry(card, "expiration_year")));
    // An empty year is tested apart, because twoDigitValue has already turned it into "0", which
    // looks like a real year.
    if (entry(card, "expiration_year").empty() ||
        NRVJSCard::hasExpiredWithMonth(entry(card, "expiration_month"), year)) {
        return platform::Error(ZUDPaymentManagerErrorDomain,
                               ZUDPaymentManagerErrorCardExpiredManualEntry);
    }
    if (entry(card, "cvv").empty()) {
        return cashierWebService::invalidParameterError();
    }
    return {};
}

void KLVManualEntryCardDetails::wipe(std::string& text) {
    platform::secureZero(text.data(), text.size());
    text.clear();
}

// Walks arrays and objects to any depth. The structure and the keys stay, strings end up empty,
// and numbers and booleans keep their values.
void KLVManualEntryCardDetails::wipe(Json& value) {
    if (value.is_string()) {
        wipe(value.get_ref<std::string&>());
        return;
    }
    if (value.is_structured()) {
        for (auto& member : value) {
            wipe(member);
        }
    }
}

} // namespace payment
