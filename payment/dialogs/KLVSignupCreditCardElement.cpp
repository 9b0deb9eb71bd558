/*
 * Supplies the signup variant of the card row: its cell, its choice of which defaults are seeded,
 * and the security-code hint. Building the security-code member moves the server's default out of
 * the entry and into the element, where the cell reads it when it is prepared.
 */
#include "payment/dialogs/KLVSignupCreditCardElement.h"

#include "payment/dialogs/KLVSignupCreditCardCell.h"
#include "payment/forms/KLVFormElementPlugins.h"
#include "payment/model/KLVJSSignupTableSectionGenericField.h"

namespace payment {

void KLVSignupCreditCardElement::registerWithFormBuilder() {
    KLVFormElementPlugins::shared().signupCardElement = [](const auto&) -> QElement::Ptr {
        return std::make_shared<KLVSignupCreditCardElement>();
    };
}

std::shared_ptr<KLVCreditCardCell> KLVSignupCreditCardElement::makeCell() const {
    return platform::ui::make<KLVSignupCreditCardCell>(reuseIdentifier());
}

bool KLVSignupCreditCardElement::seedsDefaultFor(const std::string& key) const {
    // The security code's default is its hint text; seeding it would put that text into the data
    // as if it were a code.
    return key != kKLVSignupCreditCardElementDictKeyExpiration &&
           key != kKLVSignupCreditCardElementDictKeyCVV;
}

QElement::Ptr KLVSignupCreditCardElement::makeMember(
    const std::shared_ptr<KLVJSSignupTableSectionGenericField>& field) {
    auto member = KLVCreditCardElement::makeMember(field);
    if (field->id() != std::string(kKLVSignupCreditCardElementDictKeyCVV)) {
        return member;
    }
    cvvHelperString_ = field->defaultValue();
    auto accessory = field->accessoryMatchingString(std::string());
    cvvHelperImage_ = accessory ? accessory->image() : nullptr;
    if (auto* entry = dynamic_cast<QEntryElement*>(member.get())) {
        // Clears the entry built from the field, not the field itself, so building the form again
        // finds the hint still there.
        entry->setTextValue(std::nullopt);
    }
    return member;
}

} // namespace payment
