/*
 * Sets the reader ID, activates a reader by ID, reads and writes custom data blocks, and handles
 * the key block and RSA block. The blocking methods build a payload, send it with command() or
 * systemCommand() and map the reply. Overloads that take a completion wrap the blocking method of
 * the same name in a lambda and hand it to completeStatus() or completeData().
 */
#include "payment/AudioReaderSDK/ASCError.h"
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "payment/AudioReaderSDK/ASCTrace.h"
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"

#include <algorithm>

namespace payment {

namespace {

constexpr size_t kCustomDataSize = 128;

// Drops the reply bytes and keeps the error, for commands where the caller needs to know just
// whether they worked.
platform::Result<void> done(const platform::Result<platform::Bytes>& result) {
    if (!result) {
        return result.error();
    }
    return {};
}

} // namespace

platform::Result<void> AudioSmartCardReader::sysSetReaderID(const platform::Bytes& readerID) {
    return done(command(3, 7, readerID, 0.7, 1.5, false));
}

void AudioSmartCardReader::sysSetReaderID(const platform::Bytes& readerID,
                                          StatusCompletion completion) {
    // The lambda captures readerID by value, so it does not depend on the caller's buffer after
    // this call returns.
    completeStatus([this, readerID] { return sysSetReaderID(readerID); }, std::move(completion));
}

platform::Result<void>
AudioSmartCardReader::sysActivateReaderByID(const platform::Bytes& readerID) {
    return done(command(3, 8, readerID, 0.7, 1.5, false));
}

void AudioSmartCardReader::sysActivateReaderByID(const platform::Bytes& readerID,
                                                 StatusCompletion completion) {
    completeStatus([this, readerID] { return sysActivateReaderByID(readerID); },
                   std::move(completion));
}

platform::Result<void>
AudioSmartCardReader::sysWriteCustomDataToAddress(int address, const platform::Bytes& data) {
    // Longer data is refused before anything is sent, which also keeps the copy below inside the
    // block.
    if (data.size() > kCustomDataSize) {
        return PREFIX_makeError(-9, "Invalid argument: %@", {"data"});
    }
    // The block is always 130 bytes: two of address and 128 of data. Shorter data is padded with
    // zeros, so writing 5 bytes sends 123 zero bytes after them.
    platform::Bytes block(2 + kCustomDataSize, 0);
    // The address goes high byte first, so 0x0123 becomes 01 23. Bits above the low sixteen are
    // dropped.
    block[0] = static_cast<uint8_t>(address >> 8 & 0xFF);
    block[1] = static_cast<uint8_t>(address & 0xFF);
    std::copy(data.begin(), data.end(), block.begin() + 2);
    return done(systemCommand(0x10, block, 2.0));
}

void AudioSmartCardReader::sysWriteCustomDataToAddress(int address, const platform::Bytes& data,
                                                       StatusCompletion completion) {
    completeStatus([this, address, data] { return sysWriteCustomDataToAddress(address, data); },
                   std::move(completion));
}

// The length argument is ignored: the request carries just the address, and the reply is returned
// at whatever size the reader sent.
platform::Result<platform::Bytes> AudioSmartCardReader::sysReadCustomDataFromAddress(int address,
                                                                                     int) {
    return systemCommand(
        0x11, {static_cast<uint8_t>(address >> 8 & 0xFF), static_cast<uint8_t>(address & 0xFF)},
        0.7);
}

void AudioSmartCardReader::sysReadCustomDataFromAddress(int address, int length,
                                                        DataCompletion completion) {
    completeData([this, address, length] { return sysReadCustomDataFromAddress(address, length); },
                 std::move(completion));
}

platform::Result<platform::Bytes> AudioSmartCardReader::getKeyVersion() {
    PREFIX_LOG("getKeyVersion");
    // Shares subcommand 0x0B with setKey(); an empty payload asks for the versions and a key block
    // loads a key. kmGetKeysInfo() also uses this reply when the key list command fails.
    return systemCommand(0x0B, {}, 0.7);
}

void AudioSmartCardReader::getKeyVersion(DataCompletion completion) {
    completeData([this] { return getKeyVersion(); }, std::move(completion));
}

platform::Result<void> AudioSmartCardReader::setKey(const platform::Bytes& keyBlock) {
    // The silence limit equals the total timeout, so the reader may stay quiet for the full ten
    // seconds while it handles the key block.
    return done(systemCommand(0x0B, keyBlock, 10.0, 10.0));
}

void AudioSmartCardReader::setKey(const platform::Bytes& keyBlock, StatusCompletion completion) {
    completeStatus([this, keyBlock] { return setKey(keyBlock); }, std::move(completion));
}

platform::Result<platform::Bytes>
AudioSmartCardReader::getRSABlock(int keyVersion, const std::optional<std::string>& deviceSerial) {
    PREFIX_LOG("getRSABlock");
    auto reply = systemCommand(0x0A, {}, 2.0);
    if (!reply) {
        return reply.error();
    }
    // Two leading bytes are skipped below, so a shorter reply would put the start of the range
    // past its end. A reply of exactly two bytes gives an empty block.
    if (reply->size() < 2) {
        return PREFIX_makeError(ASCStatus_STATUS_COMMUNICATION_ERROR,
                                NSStringFromASCStatus(ASCStatus_STATUS_COMMUNICATION_ERROR));
    }
    platform::Bytes block(reply->begin() + 2, reply->end());
    // The block is returned only once it has been stored; if storing fails, the caller gets that
    // error although the reader did answer.
    if (auto stored = keys_->store(block, keyVersion, deviceSerial); !stored) {
        return stored.error();
    }
    return block;
}

void AudioSmartCardReader::getRSABlock(int keyVersion,
                                       const std::optional<std::string>& deviceSerial,
                                       DataCompletion completion) {
    completeData([this, keyVersion, deviceSerial] { return getRSABlock(keyVersion, deviceSerial); },
                 std::move(completion));
}

} // namespace payment
