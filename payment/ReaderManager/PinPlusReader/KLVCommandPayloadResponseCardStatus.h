#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponseCardWait.h"

namespace payment {

// The reader's card-status reply: successful when a chip card is there or a stripe was read,
// whatever its status word.
class KLVCommandPayloadResponseCardStatus : public KLVCommandPayloadResponseCardWait {
public:
    using KLVCommandPayloadResponseCardWait::KLVCommandPayloadResponseCardWait;

    bool isSuccessful() const override {
        return isValid() && ((isCardAvailable() && isChip()) || isMagneticStrip());
    }

protected:
    std::string className() const override { return "KLVCommandPayloadResponseCardStatus"; }
};

} // namespace payment
