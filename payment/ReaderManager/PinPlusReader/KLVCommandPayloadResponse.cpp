/*
 * Reads a reader's answer by fixed byte offsets. Payloads built here carry the response direction,
 * and the predicates and the description decode the status word afresh from the payload bytes on
 * each call.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponse.h"

#include "payment/ReaderManager/PinPlusReader/ByteString.h"
#include "payment/ReaderManager/PinPlusReader/KLVDirection.h"
#include "payment/ReaderManager/PinPlusReader/KLVStatusWord.h"

#include <cstdio>

namespace payment {

KLVCommandPayloadResponse::KLVCommandPayloadResponse(platform::Bytes data, bool isProtected)
    : KLVCommandPayload(std::move(data), isProtected, KLVDirectionResponse) {}

std::shared_ptr<KLVCommandPayloadResponse>
KLVCommandPayloadResponse::payloadDataWithCommandID(uint8_t commandID, uint8_t moduleID,
                                                    const platform::Bytes& commandData) {
    return makePayload<KLVCommandPayloadResponse>(commandID, moduleID, commandData);
}

std::shared_ptr<KLVCommandPayload>
KLVCommandPayloadResponse::payloadDataWithRawData(const platform::Bytes& data, bool isProtected) {
    return KLVCommandPayload::payloadDataWithRawData(data, isProtected, KLVDirectionResponse);
}

// Bytes 2 and 3, high byte first: 12 34 reads as 0x1234. Because a short payload reads as 0, a
// link-status message without a status word counts as an acknowledgement.
uint16_t KLVCommandPayloadResponse::status() const {
    return bigEndianUInt16At(payloadData(), 2);
}

bool KLVCommandPayloadResponse::unknownErrorOccured() const {
    uint16_t s = status();
    return s != KLVStatusSuccess && s != KLVStatusKnownFailure;
}

bool KLVCommandPayloadResponse::isEnotallowedError() const {
    return status() == KLVStatusNotAllowed;
}

// Three bytes are enough here, one fewer than a status word needs, since only byte 2 is read.
std::optional<uint8_t> KLVCommandPayloadResponse::unsolicitedMessageID() const {
    if (!isUnsolicitedMessage() || payloadData().size() < 3) {
        return std::nullopt;
    }
    return payloadData()[2];
}

std::string KLVCommandPayloadResponse::description() const {
    // A protected payload's bytes are not decoded as a status, so the text says so instead of
    // printing a number.
    if (isProtected()) {
        return KLVCommandPayload::description() + "\n status: (protected)";
    }
    char status[32];
    std::snprintf(status, sizeof status, "\n status: 0x%04x", this->status());
    return KLVCommandPayload::description() + status;
}

} // namespace payment
