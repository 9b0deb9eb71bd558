/*
 * Converts between a message object and its general-header bytes. A message is either built from a
 * payload, with its header fields held in members, or parsed from bytes that are then kept whole.
 * The getters and the serialiser prefer the kept bytes over the members. Renumbering an
 * unprotected message drops those bytes, after which the header is put together from the members
 * and the payload.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommand.h"

#include "payment/ReaderManager/PinPlusReader/ByteString.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequest.h"
#include "payment/ReaderManager/PinPlusReader/KLVStatusWord.h"

#include <cstdio>

namespace payment {

namespace {

constexpr size_t plainHeaderLength = 3;
// Header word, sequence number and random value before the payload, four trailing bytes after.
constexpr size_t protectedHeaderLength = 4;
constexpr size_t protectedTrailerLength = 4;

} // namespace

KLVCommand::KLVCommand(std::shared_ptr<KLVCommandPayload> payload, uint64_t direction)
    : payload_(std::move(payload)), direction_(direction) {}

std::shared_ptr<KLVCommand>
KLVCommand::commandWithPayload(std::shared_ptr<KLVCommandPayload> payload) {
    if (!payload || payload->length() > KLVMaximumPayloadLength) {
        return nullptr;
    }
    uint64_t direction = payload->direction();
    return std::make_shared<KLVCommand>(std::move(payload), direction);
}

std::shared_ptr<KLVCommand> KLVCommand::commandWithData(platform::Bytes data, uint64_t direction) {
    if (data.size() < plainHeaderLength) {
        return nullptr;
    }
    bool isProtected = (data[0] & 0x80) != 0;
    // Eight bytes leave an empty payload: it would start at offset 4 and end at 8 - 4 = 4. With
    // fewer, the two iterators below would cross.
    if (isProtected && data.size() < protectedHeaderLength + protectedTrailerLength) {
        return nullptr;
    }
    auto first = data.begin() + (isProtected ? protectedHeaderLength : plainHeaderLength);
    auto last = isProtected ? data.end() - protectedTrailerLength : data.end();
    // The length in the header is not compared with the bytes present here; isValid() does that
    // later.
    auto payload = KLVCommandPayload::payloadDataWithRawData(platform::Bytes(first, last),
                                                             isProtected, direction);
    auto command = std::make_shared<KLVCommand>(std::move(payload), direction);
    // Moved only now, because first and last point into data until the payload has been copied
    // out.
    command->rawdata_ = std::move(data);
    return command;
}

std::optional<uint16_t> KLVCommand::payloadLengthForData(const platform::Bytes& data) {
    if (data.size() < 2) {
        return std::nullopt;
    }
    // The mask removes the two flag bits: bytes 85 10 read as 0x8510 and give 0x0510, a length of
    // 1296.
    return static_cast<uint16_t>(bigEndianUInt16At(data, 0) & KLVMaximumPayloadLength);
}

std::optional<bool> KLVCommand::isPayloadDataProtected(const platform::Bytes& data) {
    if (data.empty()) {
        return std::nullopt;
    }
    return (data[0] & 0x80) != 0;
}

std::shared_ptr<KLVCommand> KLVCommand::ackCommandWithSequenceNumber(uint8_t sequenceNumber) {
    return statusProtocolCommandWithSequenceNumber(sequenceNumber, {0x00, 0x00});
}

std::shared_ptr<KLVCommand> KLVCommand::nackCommandWithSequenceNumber(uint8_t sequenceNumber) {
    return statusProtocolCommandWithSequenceNumber(
        sequenceNumber,
        {KLVLinkStatusNegativeAcknowledgement >> 8, KLVLinkStatusNegativeAcknowledgement & 0xFF});
}

std::shared_ptr<KLVCommand>
KLVCommand::statusProtocolCommandWithSequenceNumber(uint8_t sequenceNumber,
                                                    const platform::Bytes& commandData) {
    auto command = commandWithPayload(KLVCommandPayloadRequest::payloadDataWithCommandID(
        KLVCommandLinkStatus.commandID, KLVCommandLinkStatus.moduleID, commandData));
    if (command) {
        command->setSequenceNumber(sequenceNumber);
    }
    return command;
}

bool KLVCommand::isProtected() const {
    // commandWithData() refuses fewer than three bytes, so the members answer only for a message
    // built from a payload or renumbered since it was received. The getters below follow the same
    // pattern.
    if (rawdata_ && rawdata_->size() > 2) {
        return ((*rawdata_)[0] & 0x80) != 0;
    }
    return internalIsProtected_;
}

bool KLVCommand::isRFU() const {
    if (rawdata_ && rawdata_->size() > 2) {
        return ((*rawdata_)[0] & 0x40) != 0;
    }
    return internalIsRFU_;
}

uint16_t KLVCommand::payloadLength() const {
    if (rawdata_ && rawdata_->size() > 2) {
        return *payloadLengthForData(*rawdata_);
    }
    return payload_ ? static_cast<uint16_t>(payload_->length()) : 0;
}

uint8_t KLVCommand::sequenceNumber() const {
    if (rawdata_ && rawdata_->size() > 2) {
        return (*rawdata_)[2];
    }
    return internalSequenceNumber_;
}

uint8_t KLVCommand::randomValue() const {
    if (rawdata_ && rawdata_->size() >= 4 && isProtected()) {
        return (*rawdata_)[3];
    }
    return 0;
}

void KLVCommand::setSequenceNumber(uint8_t sequenceNumber) {
    // Asked before the bytes are dropped, since the protected flag of a received message is held
    // only in them.
    if (isProtected()) {
        return;
    }
    // dataWithGeneralHeader() returns kept bytes unchanged, so the new number would not reach the
    // wire if they stayed. From here on the RFU flag also comes from its member.
    rawdata_.reset();
    internalSequenceNumber_ = sequenceNumber;
}

platform::Bytes KLVCommand::dataWithGeneralHeader() const {
    if (rawdata_) {
        return *rawdata_;
    }
    // A 5-byte payload gives 0x0005, or 0x4005 with the RFU flag, sent high byte first. The limit
    // in commandWithPayload() keeps the length clear of the flag bits.
    uint16_t word =
        static_cast<uint16_t>((payload_ ? payload_->length() : 0) |
                              (internalIsProtected_ ? 0x8000 : 0) | (internalIsRFU_ ? 0x4000 : 0));
    platform::Bytes bytes{static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word & 0xFF),
                          internalSequenceNumber_};
    if (payload_) {
        bytes.insert(bytes.end(), payload_->payloadData().begin(), payload_->payloadData().end());
    }
    return bytes;
}

bool KLVCommand::isValid() const {
    // For a message still built from members both lengths come from the payload, so the comparison
    // matters only for received bytes, such as a header announcing five payload bytes when three
    // follow.
    return payload_ && payloadLength() == payload_->length() && payload_->isValid();
}

std::string KLVCommand::description() const {
    char header[128];
    std::snprintf(header, sizeof header,
                  "<KLVCommand> payloadLength: %u, sequenceNumber: %u, isProtected: %d, isRFU: %d, "
                  "bytes: %zu, payload: ",
                  payloadLength(), sequenceNumber(), isProtected(), isRFU(),
                  dataWithGeneralHeader().size());
    return header + (payload_ ? payload_->description() : std::string("(none)"));
}

} // namespace payment
