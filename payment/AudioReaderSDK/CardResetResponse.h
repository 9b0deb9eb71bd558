#pragma once

#include "payment/AudioReaderSDK/CardStatusResponse.h"

#include <optional>

namespace payment {

// The reader kernel's answer to a card reset: the card status followed by the card's
// answer-to-reset.
class CardResetResponse : public CardStatusResponse {
public:
    using CardStatusResponse::parse;
    // As the status record, and the answer-to-reset from byte 4 to the end (empty, not absent,
    // for a reply of exactly four bytes).
    bool parse(const platform::Bytes& data) override;

    const std::optional<platform::Bytes>& atr() const { return atr_; }
    void setAtr(std::optional<platform::Bytes> atr) { atr_ = std::move(atr); }

private:
    std::optional<platform::Bytes> atr_;
};

} // namespace payment
