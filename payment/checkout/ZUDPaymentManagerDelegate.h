#pragma once

#include "payment/model/NRVJSCard.h"

#include <memory>

namespace payment {

class ZUDPaymentManager;

// The card reader screen: hears of the card the audio smart-card reader read. Called on the
// main queue.
class ZUDPaymentManagerDelegate {
public:
    virtual ~ZUDPaymentManagerDelegate() = default;
    // `card` is none when the reader's data made no card.
    virtual void paymentManagerGotCard(ZUDPaymentManager& manager,
                                       std::shared_ptr<NRVJSCard> card) = 0;
};

} // namespace payment
