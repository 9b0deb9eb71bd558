#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommandPayload.h"
#include "platform/foundation/Bytes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace payment {

// One DEZ+ message with its general header: header word (bit 15 protected, bit 14 RFU, bits
// 13..0 payload length), sequence number, then for a protected message a random value, the
// payload and four trailing bytes. These general-header bytes are also what travels to and from
// the transaction gateway.
class KLVCommand {
public:
    KLVCommand(std::shared_ptr<KLVCommandPayload> payload, uint64_t direction);

    // Sequence number 0 until the link layer gives one; none for a missing payload or one too
    // long for the header.
    static std::shared_ptr<KLVCommand>
    commandWithPayload(std::shared_ptr<KLVCommandPayload> payload);
    // A message from its general-header bytes; none when shorter than its header (3 bytes, 8 for
    // a protected one).
    static std::shared_ptr<KLVCommand> commandWithData(platform::Bytes data, uint64_t direction);
    // The 14-bit payload length of the first two bytes; none for fewer.
    static std::optional<uint16_t> payloadLengthForData(const platform::Bytes& data);
    // Bit 7 of the first byte; none for no bytes.
    static std::optional<bool> isPayloadDataProtected(const platform::Bytes& data);

    static std::shared_ptr<KLVCommand> ackCommandWithSequenceNumber(uint8_t sequenceNumber);
    static std::shared_ptr<KLVCommand> nackCommandWithSequenceNumber(uint8_t sequenceNumber);
    static std::shared_ptr<KLVCommand>
    statusProtocolCommandWithSequenceNumber(uint8_t sequenceNumber,
                                            const platform::Bytes& commandData);

    // Read from the received bytes when there are any, else from the values set here.
    bool isProtected() const;
    bool isRFU() const;
    uint16_t payloadLength() const;
    uint8_t sequenceNumber() const;
    // Of a received protected message; else 0.
    uint8_t randomValue() const;

    void setIsProtected(bool isProtected) { internalIsProtected_ = isProtected; }
    void setIsRFU(bool isRFU) { internalIsRFU_ = isRFU; }
    // Kept, but the length that goes on the wire is always the payload's byte count.
    void setPayloadLength(uint16_t length) { internalPayloadLength_ = length; }
    // No effect on a protected message, whose bytes belong to the gateway. Any other message
    // drops its received bytes and is rebuilt from its payload with the new number.
    void setSequenceNumber(uint8_t sequenceNumber);

    const std::shared_ptr<KLVCommandPayload>& payloadData() const { return payload_; }
    uint64_t direction() const { return direction_; }
    const std::optional<platform::Bytes>& rawdata() const { return rawdata_; }

    platform::Bytes dataWithGeneralHeader() const;
    // The header's payload length matches the payload, and the payload is valid.
    bool isValid() const;
    // Header fields in the clear; protected and card bytes masked.
    std::string description() const;

private:
    bool internalIsProtected_ = false;
    bool internalIsRFU_ = false;
    uint8_t internalSequenceNumber_ = 0;
    uint16_t internalPayloadLength_ = 0;
    std::shared_ptr<KLVCommandPayload> payload_;
    uint64_t direction_;
    std::optional<platform::Bytes> rawdata_;
};

} // namespace payment
