#pragma once

#include "payment/checkout/ZUDCardReader.h"
#include "payment/model/KLVJSCheckoutReader.h"
#include "payment/model/KLVJSSignupScreen.h"
#include "payment/model/NRVJSCard.h"
#include "payment/model/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace payment::test {

// The server screen of type 102 with the given server buttons ("manual_entry_button",
// "visa_payment_button") and transaction messages.
inline std::shared_ptr<KLVJSSignupScreen>
cardReaderScreen(const std::vector<std::string>& buttonRefs, Json messages = Json::object()) {
    Json buttons = Json::array();
    for (const auto& ref : buttonRefs) {
        buttons.push_back(
            {{"ref", ref},
             {"name", ref == "manual_entry_button" ? "Type the card" : "Pay by link"}});
    }
    Json json = {{"ref", "card_reader"},
                 {"type", "read_card"},
                 {"buttons", buttons},
                 {"sections", Json::array()},
                 {"supp_info", {{"transaction_messages", std::move(messages)}}}};
    return std::dynamic_pointer_cast<KLVJSSignupScreen>(KLVJSSignupScreen::readJson(&json));
}

// The checkout flow's entry for the audio smart-card reader "scr" version 3: Visa cards are
// signed (or, with "elv" schemes, signed as a direct debit), Mastercard is refused with a
// notification.
inline std::shared_ptr<KLVJSCheckoutReader>
audioReaderEntry(const std::string& visaSignature = "signature", const std::string& visaApi = "") {
    Json visa = {{"regex", "^4"}, {"signature_screen_type", visaSignature}};
    if (!visaApi.empty()) {
        visa["api"] = visaApi;
    }
    Json blocked = {{"regex", "^5"},
                    {"blocked", 1},
                    {"notification", {{"title", "Card refused"}, {"message", "Not accepted."}}}};
    return KLVJSCheckoutReader::initWithJson(Json{{"description", "scr"},
                                                  {"api", "txgw"},
                                                  {"version_ios", {3}},
                                                  {"button_text", "Read the card"},
                                                  {"card_schemes", {visa, blocked}}});
}

inline std::shared_ptr<ZUDCardReader> audioCardReader(ZUDReaderManagerReaderType type) {
    auto reader = std::make_shared<ZUDCardReader>();
    reader->setType(type);
    reader->setFirmwareIdentifier("scr");
    reader->setFirmwareVersion(3);
    return reader;
}

// A card as the audio smart-card reader delivers it: masked number, expiry, holder and the
// sealed data.
inline std::shared_ptr<NRVJSCard> readerCard(const std::string& masked = "4000 00** **** 0002",
                                             const std::string& expYear = "39") {
    return NRVJSCard::cardWithMaskedCardNumber(masked, "12", expYear, std::string("MAX MUSTER"),
                                               NRVJSCardSchemaDatecs,
                                               platform::Bytes{0x5A, 0x01, 0x02, 0x03});
}

} // namespace payment::test
