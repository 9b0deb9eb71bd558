#pragma once

#include "payment/dialogs/KLVPaymentCreditCardElement.h"
#include "payment/dialogs/KLVSignupCreditCardElement.h"
#include "payment/model/KLVJSSignupTableFieldSetCreditCard.h"
#include "payment/model/KLVJSSignupTableSectionField.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace payment::test {

// A text member of a card field set.
inline nlohmann::json cardMember(const std::string& ref, const std::string& title,
                                 nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json member = {{"ref", ref}, {"type", "text"}, {"title", title}};
    member.update(extra);
    return member;
}

// The manual-entry card set: number, expiry month and year, security code.
inline nlohmann::json paymentCardSetJson() {
    return {{"ref", "credit_card"},
            {"type", "credit_card"},
            {"display", {"number", "expiration_month", "expiration_year", "cvv"}},
            {"fields",
             {{"number", cardMember("number", "Card number", {{"keyboard_type", "numpad"}})},
              {"expiration_month", cardMember("expiration_month", "Expiry")},
              {"expiration_year", cardMember("expiration_year", "Year")},
              {"cvv", cardMember("cvv", "CVV")}}}};
}

// The signup card set: holder, number, expiry (picked) and security code with its hint.
inline nlohmann::json signupCardSetJson() {
    return {{"ref", "card"},
            {"type", "credit_card"},
            {"display", {"name", "number", "expiration", "cvv"}},
            {"fields",
             {{"name", cardMember("name", "Card holder")},
              {"number", cardMember("number", "Card number")},
              {"expiration", cardMember("expiration", "Expiry date")},
              {"cvv", cardMember("cvv", "Security code",
                                 {{"default_value", "The last three digits on the back"}})}}}};
}

inline std::shared_ptr<KLVJSSignupTableFieldSetCreditCard> cardSet(const nlohmann::json& json) {
    return std::dynamic_pointer_cast<KLVJSSignupTableFieldSetCreditCard>(
        KLVJSSignupTableSectionField::initWithJson(json));
}

// An element as the form builder makes it: the set as its record, the set's ref as its key.
template <typename Element> std::shared_ptr<Element> cardElementFor(const nlohmann::json& json) {
    auto element = std::make_shared<Element>();
    auto set = cardSet(json);
    element->setObject(set);
    element->setKey(set ? set->id() : std::nullopt);
    return element;
}

} // namespace payment::test
