#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommand.h"
#include "platform/foundation/Bytes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace payment {

inline constexpr uint8_t KLVFrameSTX = 0x02;
inline constexpr uint8_t KLVFrameETX = 0x03;

// A DEZ+ message on the wire: STX, the general-header bytes, their CRC-16 (big-endian), ETX.
class KLVFramedCommand {
public:
    KLVFramedCommand(std::shared_ptr<KLVCommand> command, std::optional<platform::Bytes> data,
                     uint64_t direction);

    static std::shared_ptr<KLVFramedCommand>
    commandWithPayload(std::shared_ptr<KLVCommandPayload> payload);
    static std::shared_ptr<KLVFramedCommand>
    commandWithDataIncludingHeader(std::shared_ptr<KLVCommand> command);
    // Received bytes of one whole frame; none for no bytes.
    static std::shared_ptr<KLVFramedCommand> commandWithFramedData(platform::Bytes data,
                                                                   uint64_t direction);
    // The total length of the frame at the front of the buffer (payload length + 7, or + 12 when
    // protected); none until the header word is there.
    static std::optional<uint16_t> getRequiredTotalCommandLength(const platform::Bytes& buffer);
    static std::optional<uint16_t> getRequiredTotalCommandLength(const uint8_t* buffer,
                                                                 size_t size);

    // Of received bytes: made from everything between STX and the CRC, none when too short.
    const std::shared_ptr<KLVCommand>& command() const { return command_; }
    uint64_t direction() const { return direction_; }
    const std::optional<platform::Bytes>& data() const { return data_; }

    // The CRC the frame carries (0 when too short), and the one its bytes give.
    uint16_t crc() const;
    uint16_t actualCRC() const;
    bool hasValidFraming() const;
    bool hasValidCRC() const;
    bool isValid() const;
    // The received bytes, or the frame built around the command; none without either.
    std::optional<platform::Bytes> framedData() const;

    std::string description() const;

private:
    std::shared_ptr<KLVCommand> command_;
    std::optional<platform::Bytes> data_;
    uint64_t direction_;
};

} // namespace payment
