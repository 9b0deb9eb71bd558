/*
 * Judges a card-wait reply by its status word and decodes the card flags from the separate word
 * behind it. A card status of 0x4100, for example, means a chip card that is available but not
 * powered.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponseCardWait.h"

#include "payment/ReaderManager/PinPlusReader/ByteString.h"
#include "payment/ReaderManager/PinPlusReader/KLVStatusWord.h"

#include <cstdio>

namespace payment {

uint16_t KLVCommandPayloadResponseCardWait::cardStatus() const {
    return bigEndianUInt16At(payloadData(), 4);
}

bool KLVCommandPayloadResponseCardWait::isSuccessful() const {
    return isValid() && status() != KLVStatusCardWaitFailure && status() != KLVStatusKnownFailure;
}

// isSuccessful() is virtual, so a derived reply prints the verdict of its own rule here.
std::string KLVCommandPayloadResponseCardWait::description() const {
    char flags[160];
    std::snprintf(flags, sizeof flags,
                  "\n raw: 0x%x\n isSuccesful: %d\n isCardAvailable: %d\n isCardPowered: %d\n "
                  "isChip: %d\n isMagneticStripe:%d",
                  cardStatus(), isSuccessful(), isCardAvailable(), isCardPowered(), isChip(),
                  isMagneticStrip());
    return KLVCommandPayloadResponse::description() + flags;
}

} // namespace payment
