/*
 * Answers housekeeping commands straight from the simulated reader's contents: the command type
 * picks one of two tables, and the sub-command picks a field to read or write. What the host
 * writes stays in the contents, so a later read returns it. Malformed data gets a refusal, while
 * an unknown sub-command gets no answer object at all, leaving the decision to the caller.
 */
#include "tools/audio-reader-sim/AudioReaderSystem.h"

#include "payment/AudioReaderSDK/ASCStatus.h"
#include "tools/audio-reader-sim/AudioReaderContents.h"

#include <algorithm>

namespace ascsim {

namespace {

using platform::Bytes;

constexpr size_t customDataSize = 128;

enum : uint8_t {
    SysIdentify = 0x01,
    SysBattery = 0x04,
    SysWriteSerial = 0x08,
    SysReadSerial = 0x09,
    SysRsaBlock = 0x0A,
    SysKeys = 0x0B,
    SysWriteCustom = 0x10,
    SysReadCustom = 0x11,
    SysCounters = 0xAA,
    SysTest = 0xFF,
    // These two belong to the key command type, so their numbers may coincide with system ones:
    // 0x08 writes the serial number there and activates the reader ID here.
    KeysSetReaderID = 0x07,
    KeysActivateReaderID = 0x08,
};

// Big-endian, so 01 20 is address 288. Needs two bytes; both callers check the size first.
uint16_t addressOf(const Bytes& data) {
    return static_cast<uint16_t>(data[0] << 8 | data[1]);
}

Answer identification(const AudioReaderContents& c) {
    Bytes reply = platform::bytesOf(c.ident);
    // The zero byte marks where the identification text ends and the version digits begin.
    reply.push_back(0x00);
    reply.insert(reply.end(), c.versionDigits.begin(), c.versionDigits.end());
    return ok(reply);
}

Answer writeCustomData(AudioReaderContents& c, const Bytes& data) {
    // Only full blocks are accepted: two address bytes and 128 of data, 130 in all. Writing to the
    // same address again replaces the block.
    if (data.size() != 2 + customDataSize) {
        return refused(payment::ASCStatus_STATUS_INVALID_COMMAND_DATA);
    }
    c.customData[addressOf(data)] = Bytes(data.begin() + 2, data.end());
    return ok();
}

Answer readCustomData(const AudioReaderContents& c, const Bytes& data) {
    if (data.size() != 2) {
        return refused(payment::ASCStatus_STATUS_INVALID_COMMAND_DATA);
    }
    auto found = c.customData.find(addressOf(data));
    // An address never written reads as 128 zero bytes, which the host can't tell from a block of
    // zeros it wrote itself.
    return ok(found == c.customData.end() ? Bytes(customDataSize, 0x00) : found->second);
}

// The single data byte selects the action: 0 clears, 1 reads. Clearing overwrites the values but
// keeps their number, so a later read has the same length.
Answer counters(AudioReaderContents& c, const Bytes& data) {
    if (data.size() != 1 || data[0] > 1) {
        return refused(payment::ASCStatus_STATUS_INVALID_COMMAND_DATA);
    }
    if (data[0] == 0) {
        std::fill(c.counters.begin(), c.counters.end(), 0x00);
        return ok();
    }
    return ok(c.counters);
}

Answer keys(AudioReaderContents& c, const Bytes& data) {
    // One sub-command serves both directions: without data it reads the key versions, with data it
    // stores the block. Storing does not change the versions.
    if (data.empty()) {
        return ok(c.keyVersion);
    }
    c.keyBlock = data;
    return ok();
}

std::optional<Answer> systemCommand(AudioReaderContents& c, uint8_t sub, const Bytes& data) {
    switch (sub) {
    case SysIdentify:
        return identification(c);
    case SysBattery:
        return ok(c.battery);
    case SysWriteSerial:
        c.serialNumber = data;
        return ok();
    case SysReadSerial:
        return ok(c.serialNumber);
    case SysRsaBlock:
        return ok(c.rsaReply);
    case SysKeys:
        return keys(c, data);
    case SysWriteCustom:
        return writeCustomData(c, data);
    case SysReadCustom:
        return readCustomData(c, data);
    case SysCounters:
        return counters(c, data);
    case SysTest:
        return ok();
    // Power-off (0x03) also ends here, as it has no entry in this table.
    default:
        return std::nullopt;
    }
}

std::optional<Answer> keysCommand(AudioReaderContents& c, uint8_t sub, const Bytes& data) {
    switch (sub) {
    case KeysSetReaderID:
        c.readerID = data;
        return ok();
    case KeysActivateReaderID:
        // The ID must equal the stored one byte for byte; otherwise the activated ID stays as it
        // was.
        if (data != c.readerID) {
            return refused(payment::ASCStatus_STATUS_INVALID_COMMAND_DATA);
        }
        c.activatedReaderID = data;
        return ok();
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<Answer> answerSystem(AudioReaderContents& contents, const ReceivedCommand& command) {
    switch (command.type) {
    case kTypeSystem:
        return systemCommand(contents, command.subCommand, command.data);
    case kTypeKeys:
        return keysCommand(contents, command.subCommand, command.data);
    default:
        return std::nullopt;
    }
}

} // namespace ascsim
