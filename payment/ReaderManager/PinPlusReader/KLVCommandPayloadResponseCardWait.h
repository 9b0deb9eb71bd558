#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponse.h"

namespace payment {

// The reader's card-wait reply: after the status word, the card status word (bytes 4..5).
class KLVCommandPayloadResponseCardWait : public KLVCommandPayloadResponse {
public:
    using KLVCommandPayloadResponse::KLVCommandPayloadResponse;

    // 0 when the reply is too short to carry one.
    uint16_t cardStatus() const;
    bool isCardAvailable() const { return (cardStatus() & 0x0100) != 0; }
    bool isCardPowered() const { return (cardStatus() & 0x0200) != 0; }
    bool isChip() const { return (cardStatus() & 0x4000) != 0; }
    bool isMagneticStrip() const { return (cardStatus() & 0x8000) != 0; }
    virtual bool isSuccessful() const;

    std::string description() const override;

protected:
    std::string className() const override { return "KLVCommandPayloadResponseCardWait"; }
};

} // namespace payment
