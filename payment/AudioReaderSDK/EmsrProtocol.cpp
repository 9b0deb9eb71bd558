/*
 * Speaks the request and reply protocol of the encrypted magnetic head over transports that its
 * users register. A shared, locked table maps each context to its transport, so a context must be
 * registered before any exchange. The command functions build a request, pass it through
 * emsrTransact, which frames it, calls the transport and has emsrParseReply unpack the answer, and
 * then check the reply's size before reading it. Failures come back as negative codes, so callers
 * should test for a negative result rather than for 0, as some functions return the reply's length
 * on success.
 */
#include "payment/AudioReaderSDK/EmsrProtocol.h"

#include "platform/foundation/SecureZero.h"

#include <algorithm>
#include <mutex>

namespace payment {

namespace {

using platform::Bytes;

constexpr uint8_t kCommandHead = 0x51;
constexpr uint8_t kCommandIdentity = 0x01;
constexpr uint8_t kCommandSystem = 0x02;
constexpr int kHeadStatusBase = 11000;
constexpr size_t kFirmwareHeaderSize = 52;
constexpr size_t kFirmwareBlockSize = 256;
constexpr int kFirmwareBlockAttempts = 3;
constexpr size_t kMaxDukptSerial = 16;
constexpr size_t kMaxSerialNumber = 32;
constexpr size_t kMaxEncryptions = 32;
constexpr size_t kModelSize = 16;
constexpr size_t kVersionReply = 18;
constexpr size_t kFirmwareVersionReply = 20;
constexpr size_t kKeyEntrySize = 5;

struct Connection {
    void* context = nullptr;
    EmsrTransport transport = nullptr;
};

struct Connections {
    std::mutex mutex;
    std::array<Connection, kEmsrMaxConnections> table{};
};

// The local static is built on first use, and C++ makes that construction thread-safe, so the
// table is ready for whoever calls first.
Connections& connections() {
    static Connections all;
    return all;
}

// Copies the pointer out and releases the lock, so the transport runs without it: a slow exchange
// does not hold up other contexts, and a transport may register or remove connections itself.
EmsrTransport transportOf(void* context) {
    auto& all = connections();
    std::lock_guard lock(all.mutex);
    for (const auto& connection : all.table) {
        if (connection.transport && connection.context == context) {
            return connection.transport;
        }
    }
    return nullptr;
}

// Guards the casts to uint8_t that follow its callers' checks: 0x101 would otherwise go out as 1.
bool isByte(int value) {
    return value >= 0 && value <= 0xFF;
}

// The reply's data when it holds at least `size` bytes, else the failure.
int need(int result, const Bytes& data, size_t size) {
    if (result < 0) {
        return result;
    }
    return data.size() < size ? kEmsrInvalidDataLength : result;
}

// The counterpart of need(): a reply longer than the caller's bound becomes a failure, and an
// earlier failure passes through unchanged.
int atMost(int result, const Bytes& data, size_t size) {
    if (result < 0) {
        return result;
    }
    return data.size() > size ? kEmsrInvalidDataLength : result;
}

// The bytes 1 and 5 give 105, which stands for version 1.05. The caller must have checked that
// both bytes exist.
int twoDigitVersion(const Bytes& data, size_t at) {
    return data[at] * 100 + data[at + 1];
}

// A C string of at most `size` bytes, as ASCII: anything else shows as '?'.
std::string asciiText(const uint8_t* bytes, size_t size) {
    std::string text;
    for (size_t i = 0; i < size && bytes[i] != 0; ++i) {
        text += bytes[i] < 0x80 ? static_cast<char>(bytes[i]) : '?';
    }
    return text;
}

// Serves commands whose reply data is not needed: the data is wiped, and the length that
// emsrTransact returns is reduced to 0.
int headCommand(void* context, const Bytes& request) {
    Bytes data;
    int result = emsrTransact(context, kCommandHead, request, data);
    platform::secureZero(data);
    return result < 0 ? result : 0;
}

int sendFirmwareBlock(void* context, const Bytes& file, size_t offset) {
    Bytes request{0xF1};
    // The last block may be shorter. In a 600-byte file the blocks start at 52, 308 and 564, and
    // the last one holds 36 bytes.
    const size_t end = std::min(file.size(), offset + kFirmwareBlockSize);
    request.insert(request.end(), file.begin() + static_cast<std::ptrdiff_t>(offset),
                   file.begin() + static_cast<std::ptrdiff_t>(end));
    int result = 0;
    // The same request is repeated after any failure, and the code of the last attempt is what the
    // caller sees.
    for (int attempt = 0; attempt < kFirmwareBlockAttempts; ++attempt) {
        if ((result = headCommand(context, request)) >= 0) {
            break;
        }
    }
    return result;
}

} // namespace

int emsrSetCallbacks(void* context, EmsrTransport transport) {
    auto& all = connections();
    std::lock_guard lock(all.mutex);
    Connection* free = nullptr;
    for (auto& connection : all.table) {
        // The search goes on after a free slot has been found, since the context may be registered
        // further along. Taking the free slot at once would leave two entries for one context.
        if (connection.transport && connection.context == context) {
            connection.transport = transport;
            return 0;
        }
        if (!connection.transport && !free) {
            free = &connection;
        }
    }
    if (!free) {
        return kEmsrNoRoom;
    }
    *free = {context, transport};
    return 0;
}

void emsrRemoveCallbacks(void* context) {
    auto& all = connections();
    std::lock_guard lock(all.mutex);
    for (auto& connection : all.table) {
        if (connection.context == context) {
            // Resetting the slot also clears its transport, which is what marks it as free.
            connection = {};
        }
    }
}

// Unpacks a reply: byte 1 is the status, bytes 2 and 3 the data length with the high byte first,
// and the data follows the header. Returns that length, or a negative code with data left empty.
int emsrParseReply(const uint8_t* reply, int count, Bytes& data) {
    data.clear();
    // A negative count from the transport ends here too, before any byte is read.
    if (count < static_cast<int>(kEmsrHeaderSize)) {
        return kEmsrNoResponse;
    }
    const int length = reply[2] << 8 | reply[3];
    // Bytes beyond the announced length are ignored, but fewer mean an incomplete reply. This
    // comes before the status check, so a refusal has to arrive complete as well.
    if (count < length + static_cast<int>(kEmsrHeaderSize)) {
        return kEmsrTimeout;
    }
    if (reply[1] != 0) {
        // Status 5 becomes -11005, from which a caller can recover the head's own code.
        return -(kHeadStatusBase + reply[1]);
    }
    data.assign(reply + kEmsrHeaderSize, reply + kEmsrHeaderSize + length);
    return length;
}

int emsrTransact(void* context, uint8_t command, const Bytes& request, Bytes& data) {
    data.clear();
    // Bounds the copy into the fixed-size frame below.
    if (request.size() > kEmsrMaxRequestData) {
        return kEmsrInvalidParameter;
    }
    EmsrTransport transport = transportOf(context);
    if (!transport) {
        return kEmsrNotRegistered;
    }
    std::array<uint8_t, kEmsrFrameSize> frame{};
    frame[0] = command;
    frame[2] = static_cast<uint8_t>(request.size() >> 8);
    frame[3] = static_cast<uint8_t>(request.size() & 0xFF);
    std::copy(request.begin(), request.end(), frame.begin() + kEmsrHeaderSize);
    std::array<uint8_t, kEmsrFrameSize> reply{};
    const int count =
        transport(context, frame.data(), static_cast<int>(kEmsrHeaderSize + request.size()),
                  reply.data(), static_cast<int>(reply.size()));
    // A count larger than the buffer must not reach the parser, which relies on count to stay
    // inside the reply.
    const int result = count > static_cast<int>(reply.size())
                           ? kEmsrInvalidDataLength
                           : emsrParseReply(reply.data(), count, data);
    // Both frames can hold key blocks or card data, so they are wiped before the stack is
    // released. The copy in data is left for the caller to wipe.
    platform::secureZero(frame.data(), frame.size());
    platform::secureZero(reply.data(), reply.size());
    return result;
}

int emsrEnable(void* context, bool enable) {
    return headCommand(context, {0x01, static_cast<uint8_t>(enable ? 1 : 0)});
}

int emsrCheckCardRead(void* context) {
    return headCommand(context, {0x02});
}

int emsrGetTracksRead(void* context, int& tracks) {
    Bytes data;
    int result = need(emsrTransact(context, kCommandHead, {0x04}, data), data, 1);
    // The output is written on success only, so a failure leaves the caller's value as it was.
    if (result >= 0) {
        tracks = data[0];
    }
    return result;
}

int emsrEnterTamperMode(void* context) {
    return headCommand(context, {0x05});
}

int emsrIsTampered(void* context, bool& tampered) {
    Bytes data;
    int result = need(emsrTransact(context, kCommandHead, {0x28, 0x10}, data), data, 1);
    if (result >= 0) {
        tampered = data[0] != 0;
    }
    return result;
}

int emsrGetKeyVersion(void* context, int keyID, int& keyVersion) {
    if (!isByte(keyID)) {
        return kEmsrInvalidParameter;
    }
    Bytes data;
    // The version lies in bytes 2 to 5, so the reply needs at least six.
    int result = need(
        emsrTransact(context, kCommandHead, {0x28, static_cast<uint8_t>(keyID)}, data), data, 6);
    if (result >= 0) {
        keyVersion = static_cast<int>(platform::bigEndian32(data.data() + 2));
    }
    return result;
}

int emsrGetKeyInfo(void* context, EmsrKeyList& keys) {
    Bytes data;
    int result = need(emsrTransact(context, kCommandHead, {0x28}, data), data, 1);
    if (result < 0) {
        return result;
    }
    keys.tampered = data[0] != 0;
    keys.keys.clear();
    // Whole entries after the flag byte only: a last partial entry is not read past the reply.
    const size_t count = std::min(EmsrKeyList::kMaxEntries, (data.size() - 1) / kKeyEntrySize);
    // A 12-byte reply has 11 bytes after the flag, which make two entries of five; the last byte
    // is left unread.
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = data.data() + 1 + i * kKeyEntrySize;
        keys.keys.push_back({entry[0], static_cast<int>(platform::bigEndian32(entry + 1))});
    }
    return result;
}

int emsrGetSupportedEncryptions(void* context, std::vector<int>& encryptions) {
    Bytes data;
    int result = atMost(emsrTransact(context, kCommandHead, {0x30}, data), data, kMaxEncryptions);
    if (result >= 0) {
        encryptions.assign(data.begin(), data.end());
    }
    return result;
}

int emsrSetEncryption(void* context, int encryption, int keyID, const Bytes& params) {
    // A keyID of -1 stands for no key: it is accepted here, and its byte is left out of the
    // request.
    if (!isByte(encryption) || (keyID != -1 && !isByte(keyID))) {
        return kEmsrInvalidParameter;
    }
    Bytes request{0x31, static_cast<uint8_t>(encryption)};
    if (keyID != -1) {
        request.push_back(static_cast<uint8_t>(keyID));
    }
    request.insert(request.end(), params.begin(), params.end());
    int result = headCommand(context, request);
    platform::secureZero(request);
    // Any failure leads to a second request with the encryption alone, and its result replaces the
    // first. A return of 0 therefore does not tell whether the key ID and the parameters were
    // taken.
    if (result < 0) {
        result = headCommand(context, {0x31, static_cast<uint8_t>(encryption)});
    }
    return result;
}

int emsrGetDUKPTSerial(void* context, Bytes& serial) {
    int result =
        atMost(emsrTransact(context, kCommandHead, {0x32}, serial), serial, kMaxDukptSerial);
    // The exchange writes straight into the caller's buffer, so a reply that proved too long has
    // to be removed again.
    if (result < 0) {
        serial.clear();
    }
    return result;
}

int emsrConfigMaskedData(void* context, bool showExpiration, int unmaskedDigitsAtStart,
                         int unmaskedDigitsAtEnd) {
    if (!isByte(unmaskedDigitsAtStart) || !isByte(unmaskedDigitsAtEnd)) {
        return kEmsrInvalidParameter;
    }
    return headCommand(context, {0x34, static_cast<uint8_t>(showExpiration ? 1 : 0),
                                 static_cast<uint8_t>(unmaskedDigitsAtStart),
                                 static_cast<uint8_t>(unmaskedDigitsAtEnd)});
}

int emsrGetEncryptedCardData(void* context, Bytes& data) {
    // The data goes to the caller as received, with no size check; an empty reply returns 0.
    return emsrTransact(context, kCommandHead, {0x22, 0xA7}, data);
}

int emsrLoadInitialKey(void* context, const Bytes& keyBlock) {
    // The block is sent as it stands, so it must already begin with the head's command byte.
    return headCommand(context, keyBlock);
}

int emsrLoadKey(void* context, const Bytes& keyBlock) {
    return headCommand(context, keyBlock);
}

int emsrGetDeviceModel(void* context, std::string& model) {
    Bytes data;
    int result = need(emsrTransact(context, kCommandIdentity, {}, data), data, kModelSize);
    if (result >= 0) {
        model = asciiText(data.data(), kModelSize);
    }
    return result;
}

int emsrGetFirmwareVersion(void* context, int& version) {
    Bytes data;
    int result = need(emsrTransact(context, kCommandIdentity, {}, data), data, kVersionReply);
    if (result >= 0) {
        // The two version bytes follow the 16 bytes of the model name.
        version = twoDigitVersion(data, 16);
    }
    return result;
}

int emsrGetSecurityVersion(void* context, int& version) {
    Bytes data;
    int result = need(emsrTransact(context, kCommandIdentity, {0x01}, data), data, kVersionReply);
    if (result < 0) {
        return result;
    }
    version = twoDigitVersion(data, 16);
    // Returns 0 on success, where emsrGetFirmwareVersion returns the reply's length.
    return 0;
}

int emsrGetSerialNumber(void* context, Bytes& serial) {
    int result =
        atMost(emsrTransact(context, kCommandSystem, {0x0C}, serial), serial, kMaxSerialNumber);
    if (result < 0) {
        serial.clear();
    }
    return result;
}

int emsrGetInfo(void* context, EmsrDeviceInformation& info) {
    Bytes data;
    int result = need(emsrTransact(context, kCommandIdentity, {0x01}, data), data, kVersionReply);
    if (result < 0) {
        return result;
    }
    Bytes serial;
    result = atMost(emsrTransact(context, kCommandSystem, {0x0C}, serial), serial,
                    info.serialNumber.size());
    if (result < 0) {
        return result;
    }
    // Nothing is written to info until both exchanges have succeeded, so a failure never leaves it
    // half filled.
    info.ident = asciiText(data.data(), kModelSize);
    info.securityVersion = twoDigitVersion(data, 16);
    // A reply of 20 bytes or more has the firmware version in bytes 18 and 19. A shorter one does
    // not carry it, and the security version stands in.
    info.firmwareVersion =
        data.size() >= kFirmwareVersionReply ? twoDigitVersion(data, 18) : info.securityVersion;
    // Clearing first pads a short serial number with zeros; the bound given to atMost above
    // ensures that the copy fits.
    info.serialNumber.fill(0);
    std::copy(serial.begin(), serial.end(), info.serialNumber.begin());
    return 0;
}

int emsrGetFirmwareInformation(const Bytes& file, EmsrFirmwareHeader& header) {
    if (file.size() < kVersionReply) {
        return kEmsrInvalidParameter;
    }
    size_t length = kModelSize;
    // Drops the spaces that pad the model name: four letters and twelve spaces give a length of 4.
    for (size_t i = kModelSize - 1; i >= 1; --i) {
        if (file[i] != ' ') {
            length = i + 1;
            break;
        }
    }
    header.deviceModel = asciiText(file.data(), length);
    // The file stores the minor part first, the reverse of the head's replies: 5 in byte 16 and 1
    // in byte 17 give 105.
    header.revision = file[17] * 100 + file[16];
    return 0;
}

// Sends the file in a fixed order: its header, command 0xF0, the blocks, command 0xF2 and a last
// system command. Each step runs only if the one before succeeded, and the first failure is
// returned.
int emsrUpdateFirmware(void* context, const Bytes& file) {
    if (file.size() < kFirmwareHeaderSize) {
        return kEmsrInvalidParameter;
    }
    int result = headCommand(context, Bytes(file.begin(), file.begin() + kFirmwareHeaderSize));
    // The short circuit keeps 0xF0 from being sent when the head has refused the header.
    if (result < 0 || (result = headCommand(context, {0xF0})) < 0) {
        return result;
    }
    // A block the head refuses three times ends the update: what follows would make an image
    // with a hole in it.
    for (size_t offset = kFirmwareHeaderSize; offset < file.size(); offset += kFirmwareBlockSize) {
        if ((result = sendFirmwareBlock(context, file, offset)) < 0) {
            return result;
        }
    }
    if ((result = headCommand(context, {0xF2})) < 0) {
        return result;
    }
    Bytes data;
    result = emsrTransact(context, kCommandSystem, {0x06}, data);
    return result < 0 ? result : 0;
}

} // namespace payment
