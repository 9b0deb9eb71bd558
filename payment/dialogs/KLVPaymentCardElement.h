#pragma once

#include "payment/dialogs/forms/QEntryElement.h"

#include <array>
#include <memory>
#include <string>

namespace payment {

class KLVJSSignupTableFieldSetCreditCard;

// The card row of a payment form: four text entries (number, expiry month and year, security
// code) in one row, collected together as a dictionary under the element's key.
class KLVPaymentCardElement : public QElement {
public:
    static constexpr std::array<const char*, 4> kEntryKeys{"number", "expiration_month",
                                                           "expiration_year", "cvv"};

    // The entries take their placeholders and checks from the field set's members.
    static std::shared_ptr<KLVPaymentCardElement>
    elementWithFieldSet(const std::shared_ptr<KLVJSSignupTableFieldSetCreditCard>& set);
    // Makes the form builder build this element for payment card fields.
    static void registerWithFormBuilder();

    KLVPaymentCardElement();
    std::string className() const override { return "KLVPaymentCardElement"; }

    // The entry under one of the four keys; null for another key.
    std::shared_ptr<QEntryElement> entry(const std::string& key) const;
    bool isValidInput() const;

    // {"number", "expiration_month", "expiration_year", "cvv"} with the texts typed so far.
    void fetchValueIntoObject(Json& object) const override;
    std::shared_ptr<platform::ui::TableViewCell>
    getCellForTableView(platform::ui::TableView& table, QDialogController* controller) override;

private:
    std::array<std::shared_ptr<QEntryElement>, 4> entries_;
};

} // namespace payment
