/*
 * Fixes the direction to request and leaves checks and byte assembly to makePayload, so building
 * from ids gives an unprotected request, or null when an id is 0 or the data too long.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequest.h"

#include "payment/ReaderManager/PinPlusReader/KLVDirection.h"

namespace payment {

KLVCommandPayloadRequest::KLVCommandPayloadRequest(platform::Bytes data, bool isProtected)
    : KLVCommandPayload(std::move(data), isProtected, KLVDirectionRequest) {}

std::shared_ptr<KLVCommandPayloadRequest>
KLVCommandPayloadRequest::payloadDataWithCommandID(uint8_t commandID, uint8_t moduleID,
                                                   const platform::Bytes& commandData) {
    return makePayload<KLVCommandPayloadRequest>(commandID, moduleID, commandData);
}

} // namespace payment
