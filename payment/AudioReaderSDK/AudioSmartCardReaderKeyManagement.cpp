/*
 * Reads key versions, the KSN and the key list from the reader, and sends it new keys and an
 * initial vector. Each request goes through command(); replies to load requests are reduced to
 * success or error, while read replies are checked for length before being turned into numbers or
 * a DeviceKeysInfo. The key list is cached in keysInfo_ under stateMutex_, and powerOn() drops it.
 * An RSA key travels as two commands that must go out in order.
 */
#include "payment/AudioReaderSDK/ASCError.h"
#include "payment/AudioReaderSDK/ASCFrame.h"
#include "payment/AudioReaderSDK/ASCKeyCommand.h"
#include "payment/AudioReaderSDK/ASCReplyError.h"
#include "payment/AudioReaderSDK/ASCStatus.h"
#include "payment/AudioReaderSDK/AudioSmartCardReader.h"
#include "platform/foundation/SecureZero.h"

#include <algorithm>

namespace payment {

namespace {

constexpr int kTypeSystem = 1;
constexpr int kTypeKeys = 3;
constexpr double kKeyTimeout = 0.7;
constexpr double kRSATimeout = 10.0;
constexpr double kAckTimeout = 1.5;

constexpr size_t kRSAFirstPart = 256;
constexpr size_t kVersionSize = 4;
constexpr size_t kKeyVersionsSize = 8;

platform::Error invalidKey() {
    return PREFIX_makeError(-9, "Invalid argument: %@", {"key"});
}

// Sends key material and clears the copy that carried it; the reply is only an acknowledgement.
platform::Result<void> sendKeyMaterial(AudioSmartCardReader& reader, int type, int subCommand,
                                       platform::Bytes data, double timeout) {
    auto reply = reader.command(type, subCommand, data, timeout, kAckTimeout, false);
    platform::secureZero(data);
    if (!reply) {
        return reply.error();
    }
    return {};
}

// Reads the first four bytes as a big-endian number and ignores the rest, so 00 00 01 02 gives
// 258. A failed command passes its own error through; a reply under four bytes is malformed.
platform::Result<int> version(platform::Result<platform::Bytes> reply) {
    if (!reply) {
        return reply.error();
    }
    if (reply->size() < kVersionSize) {
        return malformedReplyError();
    }
    return static_cast<int>(platform::bigEndian32(reply->data()));
}

// The key list a reader without the key-list command has: its RSA2048 and AES128
// data-encryption keys, index 0, with the versions of the key-version reply.
platform::Result<DeviceKeysInfo> keysFromVersions(const platform::Result<platform::Bytes>& reply) {
    if (!reply) {
        return reply.error();
    }
    if (reply->size() < kKeyVersionsSize) {
        return malformedReplyError();
    }
    // Each entry starts with the key type, then the index, then four version bytes. The zero fill
    // supplies index 0, so only type and version are written. A reply of 00 00 00 02 00 00 00 05
    // becomes version 2 for type 6 and version 5 for type 1.
    platform::Bytes list(2 * DeviceKeysInfo::kEntrySize, 0x00);
    list[0] = 0x06;
    std::copy(reply->begin(), reply->begin() + kVersionSize, list.begin() + 2);
    list[DeviceKeysInfo::kEntrySize] = 0x01;
    std::copy(reply->begin() + kVersionSize, reply->begin() + kKeyVersionsSize,
              list.begin() + DeviceKeysInfo::kEntrySize + 2);
    return *DeviceKeysInfo::fromData(list);
}

platform::Result<DeviceKeysInfo> keysFromList(const platform::Bytes& reply) {
    auto info = DeviceKeysInfo::fromData(reply);
    if (!info) {
        return malformedReplyError();
    }
    return *info;
}

} // namespace

platform::Result<int> AudioSmartCardReader::kmGetIPEKVersion() {
    return version(
        command(kTypeKeys, ASCKeyCommand_IPEKVersion, {}, kKeyTimeout, kAckTimeout, false));
}

platform::Result<int> AudioSmartCardReader::kmGetKEKVersion() {
    return version(
        command(kTypeKeys, ASCKeyCommand_KEKVersion, {}, kKeyTimeout, kAckTimeout, false));
}

platform::Result<void> AudioSmartCardReader::kmLoadIPEK(const platform::Bytes& key) {
    // Two zero bytes go before the key, so a 16-byte key is sent as 18 bytes. The buffer is then
    // moved, not copied, into sendKeyMaterial(), which leaves no second copy behind uncleared.
    platform::Bytes data(2 + key.size(), 0x00);
    std::copy(key.begin(), key.end(), data.begin() + 2);
    return sendKeyMaterial(*this, kTypeKeys, ASCKeyCommand_LoadIPEK, std::move(data), kKeyTimeout);
}

platform::Result<void> AudioSmartCardReader::kmLoadKEK(const platform::Bytes& key) {
    return sendKeyMaterial(*this, kTypeKeys, ASCKeyCommand_LoadKEK, key, kKeyTimeout);
}

platform::Result<platform::Bytes> AudioSmartCardReader::kmGetKSN() {
    return command(kTypeKeys, ASCKeyCommand_KSN, {}, kKeyTimeout, kAckTimeout, false);
}

platform::Result<void> AudioSmartCardReader::kmSetInitialVector(const platform::Bytes& vector) {
    return sendKeyMaterial(*this, kTypeKeys, ASCKeyCommand_InitialVector, vector, kKeyTimeout);
}

// Both parts are checked before the first goes out, so a key is never left half loaded.
platform::Result<void> AudioSmartCardReader::kmLoadRSAKey(const platform::Bytes& key, int) {
    // The lower bound has to be tested first: sizes are unsigned, so a 100-byte key would make the
    // subtraction wrap to a huge number. A key of exactly 256 bytes passes and its second part is
    // sent empty.
    if (key.size() < kRSAFirstPart || key.size() - kRSAFirstPart > ascframe::kMaxCommandData) {
        return invalidKey();
    }
    const auto rest = key.begin() + kRSAFirstPart;
    auto first = sendKeyMaterial(*this, kTypeSystem, ASCKeyCommand_RSAKeyFirst,
                                 platform::Bytes(key.begin(), rest), kRSATimeout);
    if (!first) {
        return first;
    }
    return sendKeyMaterial(*this, kTypeSystem, ASCKeyCommand_RSAKeyRest,
                           platform::Bytes(rest, key.end()), kRSATimeout);
}

platform::Result<void> AudioSmartCardReader::kmGenerateRSASymmetricKeyType(int keyType, int) {
    // Just the low eight bits of keyType are sent, so 0x106 goes out as 06. The second parameter
    // is ignored.
    return sendKeyMaterial(*this, kTypeSystem, ASCKeyCommand_GenerateSymmetricKey,
                           {static_cast<uint8_t>(keyType & 0xFF)}, kRSATimeout);
}

platform::Result<DeviceKeysInfo> AudioSmartCardReader::kmGetKeysInfo() {
    {
        // The lock covers the cache lookup but not the commands below, which can take seconds and
        // would hold up other users of the state.
        std::lock_guard lock(stateMutex_);
        if (keysInfo_) {
            return *keysInfo_;
        }
    }
    auto list = command(kTypeSystem, ASCKeyCommand_KeyList, {}, kKeyTimeout, kAckTimeout, false);
    // Any failure of the list command, a timeout included, leads to the key-version request. A
    // list that arrives but cannot be parsed is an error and does not fall back.
    auto info = list ? keysFromList(*list) : keysFromVersions(getKeyVersion());
    // Failures are not cached, so the next call asks the reader again.
    if (info) {
        std::lock_guard lock(stateMutex_);
        keysInfo_ = *info;
    }
    return info;
}

} // namespace payment
