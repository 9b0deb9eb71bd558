/*
 * Narrows the base payload to the host's direction and gives derived commands a constructor of
 * bytes and protection flag, the form makePayload needs to create them.
 */
#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommandPayload.h"

namespace payment {

// A payload the host sends to the reader.
class KLVCommandPayloadRequest : public KLVCommandPayload {
public:
    KLVCommandPayloadRequest(platform::Bytes data, bool isProtected);

    static std::shared_ptr<KLVCommandPayloadRequest>
    payloadDataWithCommandID(uint8_t commandID, uint8_t moduleID,
                             const platform::Bytes& commandData);

protected:
    std::string className() const override { return "KLVCommandPayloadRequest"; }
};

} // namespace payment
