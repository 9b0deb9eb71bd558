/*
 * Answers result codes by decoding the encoded tag list afresh on each call through lastValue, and
 * wipes the list on destruction.
 */
#include "payment/AudioReaderSDK/TransactionResponse.h"

#include "payment/AudioReaderSDK/EMVTLV.h"
#include "platform/foundation/SecureZero.h"

namespace payment {

TransactionResponse::~TransactionResponse() {
    platform::secureZero(allTags_);
}

uint32_t TransactionResponse::getProcessingResult() const {
    return lastValue(0xC1);
}

uint32_t TransactionResponse::getTransactionResult() const {
    return lastValue(0xCB);
}

uint32_t TransactionResponse::lastValue(int tag) const {
    auto tags = EMVTLV::decodeTags(allTags_);
    if (!tags.ok()) {
        return 0;
    }
    uint32_t value = EMVTLV::lastTagValue(tag, *tags);
    // The value is taken first, because this wipes the decoded tags before their memory is
    // released.
    EMVTLV::secureZero(*tags);
    return value;
}

} // namespace payment
