/*
 * Builds wire frames around commands and takes received frames apart. An object holds either a
 * command alone, to be framed on demand, or received bytes plus the command parsed from them;
 * data_ tells the two cases apart, and the checks and framedData branch on it.
 * commandWithFramedData refuses only empty input, so a received frame says nothing about its
 * markers or CRC until isValid is asked.
 */
#include "payment/ReaderManager/PinPlusReader/KLVFramedCommand.h"

#include "payment/ReaderManager/PinPlusReader/ByteString.h"
#include "payment/ReaderManager/PinPlusReader/CRC16.h"

#include <cstdio>

namespace payment {

namespace {

// STX, the two length bytes, the sequence byte, two CRC bytes and ETX: 1 + 2 + 1 + 2 + 1 = 7.
constexpr uint16_t plainFrameOverhead = 7;
constexpr uint16_t protectedFrameOverhead = 12;

} // namespace

KLVFramedCommand::KLVFramedCommand(std::shared_ptr<KLVCommand> command,
                                   std::optional<platform::Bytes> data, uint64_t direction)
    : command_(std::move(command)), data_(std::move(data)), direction_(direction) {}

std::shared_ptr<KLVFramedCommand>
KLVFramedCommand::commandWithPayload(std::shared_ptr<KLVCommandPayload> payload) {
    return commandWithDataIncludingHeader(KLVCommand::commandWithPayload(std::move(payload)));
}

std::shared_ptr<KLVFramedCommand>
KLVFramedCommand::commandWithDataIncludingHeader(std::shared_ptr<KLVCommand> command) {
    if (!command) {
        return nullptr;
    }
    uint64_t direction = command->direction();
    return std::make_shared<KLVFramedCommand>(std::move(command), std::nullopt, direction);
}

std::shared_ptr<KLVFramedCommand> KLVFramedCommand::commandWithFramedData(platform::Bytes data,
                                                                          uint64_t direction) {
    if (data.empty()) {
        return nullptr;
    }
    std::shared_ptr<KLVCommand> command;
    // STX is dropped in front, the CRC and ETX behind: of 10 bytes, bytes 1 to 6 remain. Four
    // bytes leave an empty body; with fewer the range would end before it starts.
    if (data.size() >= 4) {
        command = KLVCommand::commandWithData(platform::Bytes(data.begin() + 1, data.end() - 3),
                                              direction);
    }
    return std::make_shared<KLVFramedCommand>(std::move(command), std::move(data), direction);
}

std::optional<uint16_t>
KLVFramedCommand::getRequiredTotalCommandLength(const platform::Bytes& buffer) {
    return getRequiredTotalCommandLength(buffer.data(), buffer.size());
}

std::optional<uint16_t> KLVFramedCommand::getRequiredTotalCommandLength(const uint8_t* buffer,
                                                                        size_t size) {
    if (size < 3) {
        return std::nullopt;
    }
    uint16_t word = static_cast<uint16_t>(buffer[1] << 8 | buffer[2]);
    uint16_t overhead = (word & 0x8000) != 0 ? protectedFrameOverhead : plainFrameOverhead;
    // A payload length of 10 gives 17 for a plain frame and 22 for a protected one. The first byte
    // is not checked to be STX.
    return static_cast<uint16_t>((word & KLVMaximumPayloadLength) + overhead);
}

uint16_t KLVFramedCommand::crc() const {
    if (!data_ || data_->size() < 4) {
        return 0;
    }
    // The CRC sits just before ETX: in a 10-byte frame at offsets 7 and 8.
    return bigEndianUInt16At(*data_, data_->size() - 3);
}

uint16_t KLVFramedCommand::actualCRC() const {
    if (!command_) {
        return 0;
    }
    // A received command keeps its bytes; only a built one has them made here.
    const std::optional<platform::Bytes>& received = command_->rawdata();
    return received ? calculateCRC16(*received) : calculateCRC16(command_->dataWithGeneralHeader());
}

bool KLVFramedCommand::hasValidFraming() const {
    if (!data_) {
        return true;
    }
    if (data_->size() < 2) {
        return false;
    }
    return data_->front() == KLVFrameSTX && data_->back() == KLVFrameETX;
}

bool KLVFramedCommand::hasValidCRC() const {
    // A received frame of under four bytes has no command, so both sums are 0 and match; isValid
    // then rejects it for the missing command.
    return !data_ || crc() == actualCRC();
}

bool KLVFramedCommand::isValid() const {
    // A built frame has no bytes to check and passes the first two tests, so its validity rests on
    // the command.
    return hasValidFraming() && hasValidCRC() && command_ && command_->isValid();
}

std::optional<platform::Bytes> KLVFramedCommand::framedData() const {
    if (data_) {
        return data_;
    }
    if (!command_) {
        return std::nullopt;
    }
    platform::Bytes body = command_->dataWithGeneralHeader();
    // The CRC covers the body only, so it is taken before the markers are added. It goes out high
    // byte first, as crc() reads it: 0x1234 is sent as 12, 34.
    uint16_t check = calculateCRC16(body);
    platform::Bytes frame{KLVFrameSTX};
    frame.insert(frame.end(), body.begin(), body.end());
    frame.push_back(static_cast<uint8_t>(check >> 8));
    frame.push_back(static_cast<uint8_t>(check & 0xFF));
    frame.push_back(KLVFrameETX);
    return frame;
}

std::string KLVFramedCommand::description() const {
    char flags[96];
    // The longest result is 69 characters, so the buffer never cuts it.
    std::snprintf(flags, sizeof flags,
                  "<KLVFramedCommand> framing: %d, crc: 0x%04x (actual 0x%04x), command: ",
                  hasValidFraming(), crc(), actualCRC());
    return flags + (command_ ? command_->description() : std::string("(none)"));
}

} // namespace payment
