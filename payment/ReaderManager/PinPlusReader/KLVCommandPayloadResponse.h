#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommandPayload.h"

namespace payment {

// A payload received from the reader: [module][command][status word, big-endian][result data].
class KLVCommandPayloadResponse : public KLVCommandPayload {
public:
    KLVCommandPayloadResponse(platform::Bytes data, bool isProtected);

    static std::shared_ptr<KLVCommandPayloadResponse>
    payloadDataWithCommandID(uint8_t commandID, uint8_t moduleID,
                             const platform::Bytes& commandData);
    static std::shared_ptr<KLVCommandPayload> payloadDataWithRawData(const platform::Bytes& data,
                                                                     bool isProtected);

    // 0 (success) when the payload is too short to carry one.
    uint16_t status() const;
    // The status is neither success nor the one failure the host knows.
    bool unknownErrorOccured() const;
    bool isEnotallowedError() const;

    // Link-level messages: an acknowledgement (status 0) or a negative one (any other status).
    bool isLinkStatus() const { return is(KLVCommandLinkStatus); }
    bool isAcknowledgement() const { return isLinkStatus() && status() == 0; }
    // Completes the pending command whatever its sequence number.
    bool isLinkCompletion() const { return is(KLVCommandLinkCompletion); }
    bool isUnsolicitedMessage() const { return is(KLVCommandUnsolicitedMessage); }
    // Byte 2 of an unsolicited message; none for any other payload or a short one.
    std::optional<uint8_t> unsolicitedMessageID() const;

    std::string description() const override;

protected:
    std::string className() const override { return "KLVCommandPayloadResponse"; }
};

} // namespace payment
