/*
 * Answers key commands of two types from KeyManagementContents: loading keys and reading versions
 * under kTypeKeys, and the RSA key, generated key types and key list under kTypeSystem. Loaded
 * values are stored as received, without any cryptography, so they can be looked at afterwards.
 * The RSA key arrives in two parts that must come in order, with rsaKeyAwaitsRest holding the
 * state between them.
 */
#include "tools/audio-reader-sim/AudioReaderKeyManagement.h"

#include "payment/AudioReaderSDK/ASCStatus.h"
#include "tools/audio-reader-sim/AudioReaderContents.h"
#include "tools/audio-reader-sim/AudioReaderSystem.h"

namespace ascsim {

namespace {

using platform::Bytes;

enum : uint8_t {
    KmIPEKVersion = 0x01,
    KmKEKVersion = 0x02,
    KmLoadIPEK = 0x03,
    KmLoadKEK = 0x04,
    KmKSN = 0x05,
    KmInitialVector = 0x06,
    KmRSAKeyRest = 0x0C,
    KmRSAKeyFirst = 0x0D,
    KmGenerateSymmetricKey = 0x0E,
    KmKeyList = 0x0F,
};

constexpr size_t kIPEKPrefix = 2;

// Sends the version as four bytes, highest first: 0x01020304 becomes 01 02 03 04.
Answer version(uint32_t value) {
    return ok({static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16 & 0xFF),
               static_cast<uint8_t>(value >> 8 & 0xFF), static_cast<uint8_t>(value & 0xFF)});
}

Answer invalidData() {
    return refused(payment::ASCStatus_STATUS_INVALID_COMMAND_DATA);
}

Answer loadIPEK(KeyManagementContents& km, const Bytes& data) {
    // Two zero bytes must lead, and at least one key byte must follow them. A refused load leaves
    // the earlier key in place.
    if (data.size() <= kIPEKPrefix || data[0] != 0x00 || data[1] != 0x00) {
        return invalidData();
    }
    km.ipek.assign(data.begin() + kIPEKPrefix, data.end());
    return ok();
}

std::optional<Answer> keysCommand(KeyManagementContents& km, uint8_t sub, const Bytes& data) {
    switch (sub) {
    case KmIPEKVersion:
        return version(km.ipekVersion);
    case KmKEKVersion:
        return version(km.kekVersion);
    case KmLoadIPEK:
        return loadIPEK(km, data);
    case KmLoadKEK:
        km.kek = data;
        return ok();
    case KmKSN:
        return ok(km.ksn);
    case KmInitialVector:
        km.initialVector = data;
        return ok();
    default:
        return std::nullopt;
    }
}

Answer rsaKeyRest(KeyManagementContents& km, const Bytes& data) {
    // The rest is taken once per first part. A second one is refused instead of being appended to
    // a finished key.
    if (!km.rsaKeyAwaitsRest) {
        return refused(payment::ASCStatus_STATUS_INVALID_COMMAND_SEQUENCE);
    }
    km.rsaKey.insert(km.rsaKey.end(), data.begin(), data.end());
    km.rsaKeyAwaitsRest = false;
    return ok();
}

std::optional<Answer> systemCommand(KeyManagementContents& km, uint8_t sub, const Bytes& data) {
    switch (sub) {
    case KmRSAKeyFirst:
        // A first part replaces the whole key, even a half-loaded one, so the host can start over
        // at any time.
        km.rsaKey = data;
        km.rsaKeyAwaitsRest = true;
        return ok();
    case KmRSAKeyRest:
        return rsaKeyRest(km, data);
    case KmGenerateSymmetricKey:
        if (data.size() != 1) {
            return invalidData();
        }
        // Each request adds its type to the list in order, repeats included; no key is made here.
        km.generatedKeyTypes.push_back(data[0]);
        return ok();
    case KmKeyList:
        // With knowsKeyList unset the command counts as unknown, which differs from answering with
        // an empty list.
        return km.knowsKeyList ? std::optional<Answer>(ok(km.keyList)) : std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<Answer> answerKeyManagement(AudioReaderContents& contents,
                                          const ReceivedCommand& command) {
    switch (command.type) {
    case kTypeKeys:
        return keysCommand(contents.keyManagement, command.subCommand, command.data);
    case kTypeSystem:
        return systemCommand(contents.keyManagement, command.subCommand, command.data);
    default:
        return std::nullopt;
    }
}

} // namespace ascsim
