#pragma once

#include "payment/dialogs/KLVCreditCardElement.h"

#include <memory>

namespace payment {

inline constexpr const char* kKLVPaymentCreditCardElementDictKeyNumber = "number";
inline constexpr const char* kKLVPaymentCreditCardElementDictKeyExpirationMonth =
    "expiration_month";
inline constexpr const char* kKLVPaymentCreditCardElementDictKeyExpirationYear = "expiration_year";
inline constexpr const char* kKLVPaymentCreditCardElementDictKeyCVV = "cvv";

// The card row of the manual-entry checkout form: number with the brand, expiry month, expiry
// year and security code, collected under the element's key ("credit_card").
class KLVPaymentCreditCardElement : public KLVCreditCardElement {
public:
    std::string className() const override { return "KLVPaymentCreditCardElement"; }

    // Makes the form builder build this element for card field sets without a name member.
    static void registerWithFormBuilder();

protected:
    std::shared_ptr<KLVCreditCardCell> makeCell() const override;
};

} // namespace payment
