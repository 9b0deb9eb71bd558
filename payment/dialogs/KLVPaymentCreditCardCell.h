#pragma once

#include "payment/dialogs/KLVCreditCardCell.h"

#include <string>

namespace payment {

// Number and brand on the first line; expiry month, expiry year and security code on the second.
// On a tablet the fields use at most 400 pt of the row, centred.
class KLVPaymentCreditCardCell : public KLVCreditCardCell {
public:
    static constexpr double maximumTabletWidth = 400;

    explicit KLVPaymentCreditCardCell(std::string reuseIdentifier);

    void layoutSubviews() override;
};

} // namespace payment
