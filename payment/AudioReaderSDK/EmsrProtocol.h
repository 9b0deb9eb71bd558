#pragma once

#include "platform/foundation/Bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace payment {

// The protocol of the encrypted magnetic head: a frame of command, 0x00, data length (two bytes,
// most significant first) and data goes out through a transport; the head answers a frame of one
// ignored byte, a status, a data length and the data. Every function takes the context its
// transport was registered with and answers a negative code on failure (texts from
// PREFIX_getErrorDescription), else 0 or the number of data bytes.

// The transport of one connection: writes the request, fills at most `limit` bytes of `reply` and
// answers the full length of the reply (more than `limit` when it did not fit, in which case
// nothing is copied), or a negative number when no reply came.
using EmsrTransport = int (*)(void* context, const uint8_t* request, int length, uint8_t* reply,
                              int limit);

// One frame, request or reply.
inline constexpr size_t kEmsrFrameSize = 512;
inline constexpr size_t kEmsrHeaderSize = 4;
inline constexpr size_t kEmsrMaxRequestData = kEmsrFrameSize - kEmsrHeaderSize;
inline constexpr int kEmsrMaxConnections = 10;

// Codes of the library beyond the head's own statuses (which give -(11000 + status)).
inline constexpr int kEmsrTimeout = -6;
inline constexpr int kEmsrInvalidParameter = -9;
inline constexpr int kEmsrNoRoom = -8;
inline constexpr int kEmsrNotRegistered = -22;
inline constexpr int kEmsrNoResponse = -11005;
inline constexpr int kEmsrInvalidDataLength = -11020;

// What the head tells of itself.
struct EmsrDeviceInformation {
    std::string ident;
    std::array<uint8_t, 16> serialNumber{};
    int firmwareVersion = 0;
    int securityVersion = 0;
};

struct EmsrKeyEntry {
    int keyID = 0;
    int keyVersion = 0;
};

// The head's keys, in the order it lists them.
struct EmsrKeyList {
    static constexpr size_t kMaxEntries = 20;
    bool tampered = false;
    std::vector<EmsrKeyEntry> keys;
};

// What a firmware file's header says of itself.
struct EmsrFirmwareHeader {
    std::string deviceModel;
    int revision = 0;
};

// Registers the transport of `context` (replacing one it already has); kEmsrNoRoom when
// kEmsrMaxConnections other contexts are registered.
int emsrSetCallbacks(void* context, EmsrTransport transport);
// Forgets the transport of `context`; functions called with it afterwards fail as not registered.
void emsrRemoveCallbacks(void* context);

// Reads one reply frame of `count` bytes: the data goes to `data`, the result is its length or
// the failure code.
int emsrParseReply(const uint8_t* reply, int count, platform::Bytes& data);
// One exchange with the head through the transport of `context`.
int emsrTransact(void* context, uint8_t command, const platform::Bytes& request,
                 platform::Bytes& data);

int emsrEnable(void* context, bool enable);
int emsrCheckCardRead(void* context);
int emsrGetTracksRead(void* context, int& tracks);
int emsrEnterTamperMode(void* context);
int emsrIsTampered(void* context, bool& tampered);
int emsrGetKeyVersion(void* context, int keyID, int& keyVersion);
int emsrGetKeyInfo(void* context, EmsrKeyList& keys);
int emsrGetSupportedEncryptions(void* context, std::vector<int>& encryptions);
// `keyID` -1 sends no key ID.
int emsrSetEncryption(void* context, int encryption, int keyID, const platform::Bytes& params);
int emsrGetDUKPTSerial(void* context, platform::Bytes& serial);
int emsrConfigMaskedData(void* context, bool showExpiration, int unmaskedDigitsAtStart,
                         int unmaskedDigitsAtEnd);
int emsrGetEncryptedCardData(void* context, platform::Bytes& data);
int emsrLoadInitialKey(void* context, const platform::Bytes& keyBlock);
int emsrLoadKey(void* context, const platform::Bytes& keyBlock);
int emsrGetDeviceModel(void* context, std::string& model);
int emsrGetFirmwareVersion(void* context, int& version);
// A head that does not answer is a failure like any other, with `version` untouched: a made-up
// version would let a caller take an absent or broken head for a known one.
int emsrGetSecurityVersion(void* context, int& version);
int emsrGetSerialNumber(void* context, platform::Bytes& serial);
int emsrGetInfo(void* context, EmsrDeviceInformation& info);
int emsrGetFirmwareInformation(const platform::Bytes& file, EmsrFirmwareHeader& header);
int emsrUpdateFirmware(void* context, const platform::Bytes& file);

} // namespace payment
